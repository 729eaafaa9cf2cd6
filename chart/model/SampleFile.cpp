// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "model/SampleFile.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#if defined(Q_OS_UNIX)
#define SAMPLE_FILE_POSIX
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fpchart {

namespace {

#if defined(SAMPLE_FILE_POSIX)

/// The mappings a SIGBUS may come from, and whether one came. Read by the
/// signal handler, so plain atomics and nothing that locks.
struct GuardSlot
{
    std::atomic<std::uintptr_t> begin {0};
    std::atomic<std::uintptr_t> end {0};
    std::atomic<bool> faulted {false};
};
constexpr int kGuardSlots = 64;
GuardSlot g_guard[kGuardSlots];
std::atomic<std::uintptr_t> g_pageSize {4096};
struct sigaction g_previous;

/// A SIGBUS from reading a mapped file past its (new) end: the lost page
/// becomes a page of zeros, read-only, and the mapping is marked. The read
/// that faulted then reads zeros, and the next check of the file fails it.
/// Any other SIGBUS goes where it went before.
void onBus(int signal, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot &slot : g_guard) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= slot.end.load(std::memory_order_acquire))
            continue;
        const std::uintptr_t page = g_pageSize.load(std::memory_order_relaxed);
        void *at = reinterpret_cast<void *>(address & ~(page - 1));
        // mmap is a plain system call here, safe in a handler in practice.
        if (mmap(at, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
            != MAP_FAILED) {
            slot.faulted.store(true, std::memory_order_release);
            return;
        }
    }
    if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The fault comes back on return and, with the default action, ends the
    // program as it would have without this handler.
    struct sigaction plain
    {
    };
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGBUS, &plain, nullptr);
}

void installGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_pageSize.store(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
        struct sigaction action
        {
        };
        action.sa_sigaction = onBus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

int guard(const void *map, std::size_t bytes)
{
    installGuard();
    const auto begin = reinterpret_cast<std::uintptr_t>(map);
    for (int i = 0; i < kGuardSlots; ++i) {
        std::uintptr_t expected = 0;
        GuardSlot &slot = g_guard[i];
        slot.faulted.store(false);
        slot.end.store(begin + bytes, std::memory_order_release);
        if (slot.begin.compare_exchange_strong(expected, begin))
            return i;
    }
    return -1;
}

void unguard(int slot)
{
    if (slot >= 0)
        g_guard[slot].begin.store(0, std::memory_order_release);
}

bool faulted(int slot)
{
    return slot >= 0 && g_guard[slot].faulted.load(std::memory_order_acquire);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

#endif

/// Whether all \a n values are finite: x * 0 is 0 for a finite x and NaN
/// for any other, and a NaN sticks in a sum.
template<typename T> bool allFinite(const T *v, std::size_t n)
{
    T s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += v[i] * T(0);
        s1 += v[i + 1] * T(0);
        s2 += v[i + 2] * T(0);
        s3 += v[i + 3] * T(0);
    }
    for (; i < n; ++i)
        s0 += v[i] * T(0);
    return !std::isnan(s0 + s1 + s2 + s3);
}

template<typename T>
void findBreaks(const T *v, std::size_t from, std::size_t to, std::vector<std::size_t> &out)
{
    constexpr std::size_t block = MinMaxPyramid::kLeaf;
    for (std::size_t b = from; b < to; b += block) {
        const std::size_t e = std::min(to, b + block);
        if (allFinite(v + b, e - b))
            continue;
        for (std::size_t i = b; i < e; ++i)
            if (!(std::abs(v[i]) <= std::numeric_limits<T>::max()))
                out.push_back(i);
    }
}

} // namespace

std::shared_ptr<SampleFile> SampleFile::open(const QString &path, Format format, double x0,
                                             double dx, Error *error, QString *detail,
                                             std::function<void()> chunkDone)
{
    auto report = [&](Error e, const QString &d = QString()) -> std::shared_ptr<SampleFile> {
        if (error)
            *error = e;
        if (detail)
            *detail = d;
        return nullptr;
    };
    if (std::endian::native != std::endian::little)
        return report(Error::Map,
                      QStringLiteral("the samples are little-endian, this system is not"));
    std::shared_ptr<SampleFile> file(new SampleFile);
    file->m_path = path;
    file->m_format = format;
    file->m_even = EvenX {x0, dx, 0};
    file->m_chunkDone = std::move(chunkDone);
    const std::size_t sample = format == Format::Float64 ? sizeof(double) : sizeof(float);

#if defined(SAMPLE_FILE_POSIX)
    const QByteArray name = QFile::encodeName(path);
    file->m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (file->m_fd < 0)
        return report(Error::Open, systemError(errno));
    struct stat st
    {
    };
    if (fstat(file->m_fd, &st) != 0)
        return report(Error::Open, systemError(errno));
    if (!S_ISREG(st.st_mode))
        return report(Error::NotRegular);
    file->m_size = st.st_size;
    file->m_mtimeSec = st.st_mtim.tv_sec;
    file->m_mtimeNsec = st.st_mtim.tv_nsec;
#else
    QFile qfile(path);
    if (!qfile.open(QIODevice::ReadOnly))
        return report(Error::Open, qfile.errorString());
    file->m_size = qfile.size();
#endif
    const auto bytes = static_cast<std::size_t>(file->m_size);
    if (bytes == 0)
        return report(Error::Empty);
    if (bytes % sample != 0)
        return report(Error::PartialSample);
    if (bytes / sample > kMaxSamples)
        return report(Error::TooMany);
    file->m_count = bytes / sample;
    file->m_bytes = bytes;

#if defined(SAMPLE_FILE_POSIX)
    void *map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, file->m_fd, 0);
    if (map == MAP_FAILED)
        return report(Error::Map, systemError(errno));
    file->m_map = map;
    // The builder reads it once from the front; what it has read it gives
    // back (see build()), so resident memory stays small.
    madvise(map, bytes, MADV_SEQUENTIAL);
    file->m_slot = guard(map, bytes);
#else
    // Without POSIX the mapping comes from QFile; it stays valid while the
    // QFile lives, so it is kept open.
    file->m_qfile = std::make_unique<QFile>(path);
    if (!file->m_qfile->open(QIODevice::ReadOnly)
        || !(file->m_map = file->m_qfile->map(0, file->m_size)))
        return report(Error::Map, file->m_qfile->errorString());
#endif

    try {
        file->m_pyramid.preallocate(file->m_count);
        MinMaxPyramid::Filler filler(file->m_pyramid);
        file->m_levels = filler.done().size();
        SampleFile *raw = file.get();
        file->m_thread = std::thread([raw, filler = std::move(filler)]() mutable {
            raw->m_filler = &filler;
            raw->build();
        });
    } catch (const std::bad_alloc &) {
        return report(Error::Memory);
    } catch (const std::system_error &e) {
        return report(Error::Map, QString::fromLocal8Bit(e.what()));
    }
    if (error)
        *error = Error::None;
    return file;
}

SampleFile::~SampleFile()
{
    m_cancel.store(true);
    if (m_thread.joinable())
        m_thread.join();
#if defined(SAMPLE_FILE_POSIX)
    unguard(m_slot);
    if (m_map)
        munmap(const_cast<void *>(m_map), m_bytes);
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

const double *SampleFile::doubles() const
{
    return m_format == Format::Float64 ? static_cast<const double *>(m_map) : nullptr;
}

const float *SampleFile::floats() const
{
    return m_format == Format::Float32 ? static_cast<const float *>(m_map) : nullptr;
}

double SampleFile::value(std::size_t i) const
{
    if (m_format == Format::Float64)
        return static_cast<const double *>(m_map)[i];
    return static_cast<double>(static_cast<const float *>(m_map)[i]);
}

SampleFile::State SampleFile::state() const
{
    return static_cast<State>(m_state.load());
}

SampleFile::Error SampleFile::error() const
{
    return static_cast<Error>(m_error.load());
}

double SampleFile::progress() const
{
    if (state() == State::Ready)
        return 1;
    return static_cast<double>(m_summarised.load()) / static_cast<double>(m_count);
}

void SampleFile::fail(Error error)
{
    int expected = int(Error::None);
    m_error.compare_exchange_strong(expected, int(error));
    m_state.store(int(State::Failed));
}

bool SampleFile::intact()
{
#if defined(SAMPLE_FILE_POSIX)
    if (faulted(m_slot)) {
        fail(Error::Truncated);
        return false;
    }
    struct stat st
    {
    };
    if (fstat(m_fd, &st) != 0 || st.st_size < m_size) {
        fail(Error::Truncated);
        return false;
    }
    if (st.st_size != m_size || st.st_mtim.tv_sec != m_mtimeSec
        || st.st_mtim.tv_nsec != m_mtimeNsec) {
        fail(Error::Changed);
        return false;
    }
#endif
    return state() != State::Failed;
}

std::size_t SampleFile::refresh()
{
    if (!intact())
        return 0;
    const std::size_t summarised = m_summarised.load(std::memory_order_acquire);
    std::size_t done[24] = {};
    for (std::size_t l = 0; l < m_levels; ++l)
        done[l] = m_done[l].load(std::memory_order_acquire);
    m_pyramid.publish(done, m_levels);
    // Frames read a few samples at each column's edge; as the part shown
    // grows the edges move, and the pages they read would pile up as
    // resident memory. Every eighth of the file, and at the end, they go.
    if (summarised == m_count ? m_trimmedAt != m_count : summarised >= m_trimmedAt + m_count / 8) {
        m_trimmedAt = summarised;
        trim();
    }
    {
        const std::lock_guard lock(m_breaksMutex);
        m_breaks.insert(m_breaks.end(), m_newBreaks.begin(), m_newBreaks.end());
        m_newBreaks.clear();
    }
    return summarised;
}

void SampleFile::trim()
{
#if defined(SAMPLE_FILE_POSIX)
    // The builder gives back what it read itself; this covers the rest. A
    // read-only shared mapping loses nothing by it.
    madvise(const_cast<void *>(m_map), m_bytes, MADV_DONTNEED);
#endif
}

void SampleFile::build() noexcept
{
    MinMaxPyramid::Filler &filler = *m_filler;
    std::vector<std::size_t> found;
    try {
        for (std::size_t start = 0; start < m_count; start += kChunk) {
            if (m_cancel.load(std::memory_order_relaxed) || !intact())
                return;
            const std::size_t end = std::min(m_count, start + kChunk);
            if (m_format == Format::Float64) {
                const auto *v = static_cast<const double *>(m_map);
                filler.fill(v, end / MinMaxPyramid::kLeaf);
                findBreaks(v, start, end, found);
            } else {
                const auto *v = static_cast<const float *>(m_map);
                filler.fill(v, end / MinMaxPyramid::kLeaf);
                findBreaks(v, start, end, found);
            }
            // A lost page read as zeros: nothing of it may be published.
            if (!intact())
                return;
            if (!found.empty()) {
                const std::lock_guard lock(m_breaksMutex);
                m_newBreaks.insert(m_newBreaks.end(), found.begin(), found.end());
                found.clear();
            }
            const std::vector<std::size_t> &done = filler.done();
            for (std::size_t l = 0; l < done.size(); ++l)
                m_done[l].store(done[l], std::memory_order_release);
            m_summarised.store(end == m_count ? m_count
                                              : end / MinMaxPyramid::kLeaf * MinMaxPyramid::kLeaf,
                               std::memory_order_release);
#if defined(SAMPLE_FILE_POSIX)
            // What has been read leaves this process' memory; the system
            // keeps it cached, and a frame's few reads fault it back in.
            const auto page = static_cast<std::size_t>(g_pageSize.load());
            const std::size_t sample = m_bytes / m_count;
            const std::size_t from = (start * sample + page - 1) / page * page;
            const std::size_t to = end == m_count ? m_bytes : end * sample / page * page;
            if (to > from)
                madvise(static_cast<char *>(const_cast<void *>(m_map)) + from, to - from,
                        MADV_DONTNEED);
#endif
            if (m_chunkDone)
                m_chunkDone();
        }
        m_state.store(int(State::Ready));
    } catch (...) {
        fail(Error::Memory);
    }
}

} // namespace fpchart
