#pragma once

#include <cstddef>
#include <vector>

/// A growable array of doubles for a series' coordinates: 8 bytes a value
/// and nothing else resident. Large arrays live in their own memory mapping
/// and grow by remapping it, so growing never copies, and capacity not yet
/// written is address space only, never resident memory.
class DoubleArray
{
public:
    DoubleArray() = default;
    DoubleArray(const DoubleArray &) = delete;
    DoubleArray &operator=(const DoubleArray &) = delete;
    ~DoubleArray();

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    const double *data() const { return m_data; }
    double operator[](std::size_t i) const { return m_data[i]; }
    double back() const { return m_data[m_size - 1]; }

    /// Makes room for at least \a n values; throws std::bad_alloc and leaves
    /// the array unchanged when memory runs out.
    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }

    /// Requires capacity() > size().
    void appendUnchecked(double v) { m_data[m_size++] = v; }

    /// Requires capacity() > size() and pos <= size().
    void insertUnchecked(std::size_t pos, double v);

    /// Empties the array and gives its memory back.
    void clear();

    /// Reorders the values so that value i becomes old value perm[i].
    void permute(const std::vector<std::size_t> &perm);

private:
    void grow(std::size_t n);

    double *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};
