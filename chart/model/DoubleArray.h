// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <vector>

// AddressSanitizer builds mark the capacity past size() unreadable, so a
// read or write beyond the values is caught although the memory is there.
#if defined(__SANITIZE_ADDRESS__)
#define DOUBLE_ARRAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOUBLE_ARRAY_ASAN 1
#endif
#endif
#if defined(DOUBLE_ARRAY_ASAN)
#include <sanitizer/asan_interface.h>
#define DOUBLE_ARRAY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n) * sizeof(double))
#else
#define DOUBLE_ARRAY_UNPOISON(p, n) static_cast<void>(0)
#endif

namespace fpchart {

/// A growable array of doubles for a series' coordinates: 8 bytes a value
/// and nothing else resident. Large arrays live in their own memory mapping
/// and grow by remapping it, so growing never copies, and capacity not yet
/// written is address space only, never resident memory.
///
/// Sanitizer builds take the same paths, with the unused capacity poisoned.
class DoubleArray
{
public:
    /// From this many bytes on an array has a mapping of its own (where the
    /// system offers mappings); from kHugeBytes on it asks for huge pages.
    static constexpr std::size_t kMapBytes = std::size_t(1) << 17;
    static constexpr std::size_t kHugeBytes = std::size_t(1) << 23;

    DoubleArray() = default;
    DoubleArray(const DoubleArray &) = delete;
    DoubleArray &operator=(const DoubleArray &) = delete;
    ~DoubleArray();

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    const double *data() const { return m_data; }
    double operator[](std::size_t i) const { return m_data[i]; }
    double back() const { return m_data[m_size - 1]; }
    /// Whether the values live in a mapping of their own.
    bool mapped() const { return m_mapped; }

    /// Makes room for at least \a n values; throws std::bad_alloc and leaves
    /// the array unchanged when memory runs out.
    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }

    /// Requires capacity() > size().
    void appendUnchecked(double v)
    {
        DOUBLE_ARRAY_UNPOISON(m_data + m_size, 1);
        m_data[m_size++] = v;
    }

    /// Appends \a n values; requires capacity() >= size() + n.
    void appendUnchecked(const double *values, std::size_t n);

    /// Requires capacity() > size() and pos <= size().
    void insertUnchecked(std::size_t pos, double v);

    /// Drops the values from \a n on, keeping the memory; requires n <= size().
    void truncate(std::size_t n);

    /// Empties the array and gives its memory back.
    void clear();

    /// Reorders the values so that value i becomes old value perm[i].
    void permute(const std::vector<std::size_t> &perm);

private:
    void grow(std::size_t n);
    void poisonSpare();
    void unpoisonAll();

    double *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};

} // namespace fpchart
