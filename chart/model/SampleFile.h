// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "model/MinMaxPyramid.h"
#include "model/Points.h"

#include <QString>

class QFile;

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace fpchart {

/// A file of raw little-endian samples mapped read-only, never copied, and
/// the min/max pyramid over them, built on a thread of its own from the
/// front to the back while the samples summarised so far can be shown.
///
/// A file that shrinks or is written to while it is open would pull the
/// ground from under the mapping: reading a page past a truncated end
/// raises SIGBUS. So the file is checked (size and modification time)
/// before every chunk the builder reads and every time the owner takes in
/// its progress (once a frame), and a SIGBUS in the mapping that comes
/// between a check and a read puts a page of zeros in place of the lost one
/// and marks the file failed: nothing crashes, and the next check reports
/// it. Reads go on seeing valid memory until the file is closed.
class SampleFile
{
public:
    /// How the samples are stored: little-endian IEEE 754 doubles or floats.
    enum class Format { Float64, Float32 };

    /// What went wrong, for a message in the user's language.
    enum class Error {
        None,
        Open, // the file cannot be opened or read (detail: the system's reason)
        NotRegular, // not a regular file
        Empty, // no samples
        PartialSample, // the size is not a whole number of samples
        TooMany, // more samples than a series holds
        Map, // the mapping failed (detail: the system's reason)
        Memory, // no memory for the pyramid
        Truncated, // the file got shorter while open
        Changed, // the file was written to while open
    };

    enum class State { Summarising, Ready, Failed };

    /// Opens and maps \a path and starts summarising it; X of sample k is
    /// x0 + k * dx. \a chunkDone, when given, is called on the builder's
    /// thread after each chunk. Returns nullptr with \a error (and
    /// \a detail) set when the file cannot be shown.
    static std::shared_ptr<SampleFile> open(const QString &path, Format format, double x0,
                                            double dx, Error *error, QString *detail,
                                            std::function<void()> chunkDone = {});

    /// Stops the builder, waits for it and unmaps the file.
    ~SampleFile();
    SampleFile(const SampleFile &) = delete;
    SampleFile &operator=(const SampleFile &) = delete;

    /// The most samples a file may hold: a series counts its points in int.
    static constexpr std::size_t kMaxSamples = 2147483647;
    /// Samples a builder's chunk holds.
    static constexpr std::size_t kChunk = std::size_t(1) << 20;

    QString path() const { return m_path; }
    Format format() const { return m_format; }
    /// Samples in the file.
    std::size_t count() const { return m_count; }
    EvenX even() const { return m_even; }
    /// The samples, as doubles or as floats, whichever the file holds.
    const double *doubles() const;
    const float *floats() const;
    double value(std::size_t i) const;

    /// On the owner's thread: checks the file and takes in what the builder
    /// has finished, into pyramid() and breaks(). Returns how many samples
    /// from the start may be read (all of them once summarised), 0 after a
    /// failure.
    std::size_t refresh();
    /// The pyramid over the samples summarised at the last refresh().
    const MinMaxPyramid &pyramid() const { return m_pyramid; }
    /// Indices of the samples that are not finite, as far as summarised.
    const std::vector<std::size_t> &breaks() const { return m_breaks; }

    State state() const;
    Error error() const;
    /// The part summarised, from 0 to 1.
    double progress() const;

private:
    SampleFile() = default;
    void build() noexcept;
    /// Whether the file still has the size and time it was opened with;
    /// otherwise it fails with Truncated or Changed.
    bool intact();
    void fail(Error error);
    /// Gives back the file's pages that frames have read: they stay in the
    /// system's cache, and the next frames fault the few they need back in.
    void trim();

    QString m_path;
    Format m_format = Format::Float64;
    std::size_t m_count = 0;
    EvenX m_even;
    int m_fd = -1;
    const void *m_map = nullptr;
    std::size_t m_bytes = 0;
    int m_slot = -1; // in the SIGBUS guard's table
    long long m_size = 0;
    long long m_mtimeSec = 0;
    long long m_mtimeNsec = 0;
    std::function<void()> m_chunkDone;
    std::unique_ptr<QFile> m_qfile; // where the mapping comes from QFile
    MinMaxPyramid::Filler *m_filler = nullptr; // the builder's

    // Written by the builder, read by the owner.
    MinMaxPyramid m_pyramid;
    std::atomic<std::size_t> m_done[24] = {};
    std::atomic<std::size_t> m_summarised {0};
    std::atomic<int> m_state {int(State::Summarising)};
    std::atomic<int> m_error {int(Error::None)};
    std::atomic<bool> m_cancel {false};
    std::mutex m_breaksMutex;
    std::vector<std::size_t> m_newBreaks; // under the mutex

    // The owner's.
    std::vector<std::size_t> m_breaks;
    std::size_t m_levels = 0;
    std::size_t m_trimmedAt = 0; // samples summarised at the last trim()
    std::thread m_thread;
};

} // namespace fpchart
