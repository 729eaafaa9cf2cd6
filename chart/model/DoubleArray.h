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
/// written is address space only, never resident memory. It grows at its
/// front too, with room kept there once a value has been put before the
/// others, so that values arriving in descending order cost no more than
/// ascending ones.
///
/// As a ring (setRing()) it holds at most a fixed number of values and
/// takes new ones at either end while dropping others at the far one, the
/// values always contiguous from data(): where the system allows, the ring's
/// memory is mapped twice in a row, so that the values never wrap; elsewhere
/// they are moved back by one ring's length when they reach the end of twice
/// its memory.
///
/// Sanitizer builds take the same paths, with the unused capacity poisoned.
class DoubleArray
{
public:
    /// From this many bytes on an array has a mapping of its own (where the
    /// system offers mappings); from kHugeBytes on it asks for huge pages.
    static constexpr std::size_t kMapBytes = std::size_t(1) << 17;
    static constexpr std::size_t kHugeBytes = std::size_t(1) << 23;
    /// A ring's capacity is a multiple of this many values.
    static constexpr std::size_t kRingGranule = 512;

    DoubleArray() = default;
    DoubleArray(const DoubleArray &) = delete;
    DoubleArray &operator=(const DoubleArray &) = delete;
    ~DoubleArray();

    std::size_t size() const { return m_size; }
    /// Values that fit from data() on without growing: size() plus the room
    /// at the back.
    std::size_t capacity() const { return m_capacity; }
    /// Room before data() for values put before the others.
    std::size_t frontRoom() const;
    const double *data() const { return m_data; }
    double operator[](std::size_t i) const { return m_data[i]; }
    double back() const { return m_data[m_size - 1]; }
    /// Whether the values live in a mapping of their own.
    bool mapped() const { return m_mapped; }

    /// Where value 0 lies: positions of values that stay where they are do
    /// not change as others come and go at either end. In a ring positions
    /// run on for ever; elsewhere growing may move them all.
    std::size_t origin() const { return m_ring != 0 ? m_origin : m_front; }

    /// The ring's capacity, 0 for a growable array.
    std::size_t ring() const { return m_ring; }
    /// Makes this a ring of \a capacity values (a multiple of kRingGranule),
    /// keeping the values, of which there may be no more; 0 makes it a
    /// growable array again. Throws std::bad_alloc and changes nothing when
    /// memory runs out.
    void setRing(std::size_t capacity);
    /// Whether the ring is one mapping seen twice (for tests).
    bool mirrored() const { return m_mirrored; }

    /// Makes room for at least \a n values from data() on; throws
    /// std::bad_alloc and leaves the array unchanged when memory runs out.
    /// A ring holds no more than its capacity.
    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    /// Makes room for \a n values before data(); throws as reserve().
    void reserveFront(std::size_t n);

    /// Requires capacity() > size().
    void appendUnchecked(double v)
    {
        DOUBLE_ARRAY_UNPOISON(m_data + m_size, 1);
        m_data[m_size++] = v;
    }

    /// Appends \a n values; requires capacity() >= size() + n.
    void appendUnchecked(const double *values, std::size_t n);

    /// Grows by \a n values, to be written through the pointer returned, to
    /// value 0; requires capacity() >= size() + n.
    double *appendUninitialized(std::size_t n)
    {
        DOUBLE_ARRAY_UNPOISON(m_data + m_size, n);
        m_size += n;
        return m_data;
    }

    /// Puts \a v before value 0; requires frontRoom() > 0.
    void prependUnchecked(double v)
    {
        if (m_ring != 0) {
            prependToRing(v);
            return;
        }
        --m_data;
        DOUBLE_ARRAY_UNPOISON(m_data, 1);
        *m_data = v;
        ++m_size;
        --m_front;
        ++m_capacity;
    }

    /// Inserts \a v at \a pos <= size(), moving the values before it to the
    /// front (the origin then is one less) or those after it to the back;
    /// requires frontRoom() > 0 or capacity() > size() accordingly.
    void insertUnchecked(std::size_t pos, double v, bool front);

    /// Drops the values from \a n on, keeping the memory; requires n <= size().
    void truncate(std::size_t n);

    /// Drops the first \a n values; requires n <= size().
    void dropFront(std::size_t n);
    /// Drops the first value, as a streaming ring does with every new one:
    /// the common case inline. Requires size() > 0.
    void dropFirst()
    {
#if !defined(DOUBLE_ARRAY_ASAN)
        if (m_mirrored && m_data + 1 < m_alloc + m_ring) {
            ++m_data;
            --m_size;
            ++m_origin;
            return;
        }
#endif
        dropFront(1);
    }

    /// How many values a mirrored ring can have written past its end (see
    /// openTail()) before they are taken in; at least 1 when size() equals
    /// ring(). Where the ring is full, values written there overwrite its
    /// first ones, which must go when they are taken in. 0 for any other
    /// array.
    std::size_t tailRoom() const
    {
        return m_mirrored ? std::size_t(m_alloc + 2 * m_ring - (m_data + m_size)) : 0;
    }
    /// Where values are written past the end of a mirrored ring: \a n <=
    /// tailRoom() of them, to be taken in with takeTail().
    double *openTail(std::size_t n)
    {
        DOUBLE_ARRAY_UNPOISON(m_data + m_size, n);
        static_cast<void>(n);
        return m_data + m_size;
    }
    /// Takes in the first \a n values written at openTail(\a opened) and drops
    /// as many first values, so that the size stays; n <= opened.
    void takeTail(std::size_t n, std::size_t opened);

    /// Empties the array and gives its memory back; a ring becomes a
    /// growable array again.
    void clear();

    /// Exchanges the values and memory of two arrays.
    void swap(DoubleArray &other) noexcept;

    /// Reorders the values so that value i becomes old value perm[i].
    void permute(const std::vector<std::size_t> &perm);

    /// Memory held, in bytes.
    std::size_t bytes() const;

private:
    void grow(std::size_t n);
    void prependToRing(double v);
    /// Moves the values by \a by positions within a ring without a mirror.
    void slide(std::ptrdiff_t by);
    /// Poisons everything but the values (sanitizer builds).
    void poisonSpare();
    void unpoisonAll();
    void release();

    double *m_alloc = nullptr; // the memory's start
    std::size_t m_allocCount = 0; // values it holds
    double *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_front = 0; // values before m_data, growable arrays only
    bool m_mapped = false;
    // A ring: m_ring values, seen twice in a row where mirrored, otherwise
    // 2 * m_ring values with the data somewhere in them.
    std::size_t m_ring = 0;
    std::size_t m_origin = 0;
    bool m_mirrored = false;
};

} // namespace fpchart
