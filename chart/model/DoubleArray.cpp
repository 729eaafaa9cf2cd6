// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "model/DoubleArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__linux__)
#define DOUBLE_ARRAY_MAPPED
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace fpchart {

namespace {

constexpr std::size_t kMaxCount = std::numeric_limits<std::size_t>::max() / sizeof(double) / 4;

/// Where a ring's positions start: far from zero, so that values put before
/// the first one still have positions, and a multiple of nothing in
/// particular, as positions are only labels.
constexpr std::size_t kRingOrigin = std::size_t(1) << 46;

/// Fresh memory for \a count values: a mapping of its own when large (then
/// \a mapped is set and \a count rounded up to whole pages), else the heap.
/// nullptr when there is none.
double *allocate(std::size_t &count, bool &mapped)
{
#if defined(DOUBLE_ARRAY_MAPPED)
    std::size_t bytes = count * sizeof(double);
    if (bytes >= DoubleArray::kMapBytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        bytes = (bytes + page - 1) / page * page;
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        if (bytes >= DoubleArray::kHugeBytes)
            madvise(p, bytes, MADV_HUGEPAGE);
        count = bytes / sizeof(double);
        mapped = true;
        return static_cast<double *>(p);
    }
#endif
    mapped = false;
    return static_cast<double *>(std::malloc(std::max<std::size_t>(count, 1) * sizeof(double)));
}

void deallocate(double *p, std::size_t count, bool mapped)
{
#if defined(DOUBLE_ARRAY_MAPPED)
    if (mapped) {
        munmap(p, count * sizeof(double));
        return;
    }
#endif
    static_cast<void>(count);
    static_cast<void>(mapped);
    std::free(p);
}

#if defined(DOUBLE_ARRAY_MAPPED) && defined(MFD_CLOEXEC)
/// \a count values (whole pages) of memory seen twice in a row, or nullptr.
double *allocateMirrored(std::size_t count)
{
    const std::size_t bytes = count * sizeof(double);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (bytes % page != 0)
        return nullptr;
    const int fd = memfd_create("fpchart-ring", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    void *base = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        base = mmap(nullptr, 2 * bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    bool ok = base != MAP_FAILED;
    if (ok) {
        auto *b = static_cast<char *>(base);
        ok = mmap(b, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED
            && mmap(b + bytes, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0)
                != MAP_FAILED;
        if (!ok)
            munmap(base, 2 * bytes);
    }
    close(fd);
    return ok ? static_cast<double *>(base) : nullptr;
}
#else
double *allocateMirrored(std::size_t)
{
    return nullptr;
}
#endif

} // namespace

DoubleArray::~DoubleArray()
{
    clear();
}

std::size_t DoubleArray::frontRoom() const
{
    return m_ring != 0 ? m_ring - m_size : m_front;
}

void DoubleArray::poisonSpare()
{
#if defined(DOUBLE_ARRAY_ASAN)
    if (m_alloc) {
        ASAN_POISON_MEMORY_REGION(m_alloc, std::size_t(m_data - m_alloc) * sizeof(double));
        ASAN_POISON_MEMORY_REGION(
            m_data + m_size,
            std::size_t(m_alloc + m_allocCount - m_data - std::ptrdiff_t(m_size)) * sizeof(double));
    }
#endif
}

void DoubleArray::unpoisonAll()
{
    if (m_alloc)
        DOUBLE_ARRAY_UNPOISON(m_alloc, m_allocCount);
}

void DoubleArray::appendUnchecked(const double *values, std::size_t n)
{
    if (n == 0)
        return;
    DOUBLE_ARRAY_UNPOISON(m_data + m_size, n);
    std::memcpy(m_data + m_size, values, n * sizeof(double));
    m_size += n;
}

void DoubleArray::prependToRing(double v)
{
    if (m_data == m_alloc) {
        // To the other copy of the same memory, or, without one, a ring's
        // length further on.
        if (m_mirrored) {
            unpoisonAll();
            m_data += m_ring;
            poisonSpare();
        } else {
            slide(std::ptrdiff_t(m_ring));
        }
    }
    --m_data;
    DOUBLE_ARRAY_UNPOISON(m_data, 1);
    *m_data = v;
    ++m_size;
    --m_origin;
    if (!m_mirrored)
        m_capacity = std::min(m_ring, m_allocCount - std::size_t(m_data - m_alloc));
}

void DoubleArray::insertUnchecked(std::size_t pos, double v, bool front)
{
    if (!front) {
        DOUBLE_ARRAY_UNPOISON(m_data + m_size, 1);
        if (pos < m_size)
            std::memmove(m_data + pos + 1, m_data + pos, (m_size - pos) * sizeof(double));
        m_data[pos] = v;
        ++m_size;
        return;
    }
    if (m_ring != 0 && m_data == m_alloc) {
        if (m_mirrored) {
            unpoisonAll();
            m_data += m_ring;
            poisonSpare();
        } else {
            slide(std::ptrdiff_t(m_ring));
        }
    }
    DOUBLE_ARRAY_UNPOISON(m_data - 1, 1);
    std::memmove(m_data - 1, m_data, pos * sizeof(double));
    --m_data;
    m_data[pos] = v;
    ++m_size;
    if (m_ring != 0) {
        --m_origin;
        if (!m_mirrored)
            m_capacity = std::min(m_ring, m_allocCount - std::size_t(m_data - m_alloc));
    } else {
        --m_front;
        ++m_capacity;
    }
}

void DoubleArray::truncate(std::size_t n)
{
    if (n >= m_size)
        return;
    m_size = n;
    poisonSpare();
}

void DoubleArray::dropFront(std::size_t n)
{
    if (n == 0)
        return;
    m_data += n;
    m_size -= n;
    if (m_ring != 0) {
        m_origin += n;
        if (m_mirrored && m_data >= m_alloc + m_ring) {
            // Once a ring's length: everything is poisoned again.
            unpoisonAll();
            m_data -= m_ring;
            poisonSpare();
            return;
        }
        if (!m_mirrored)
            m_capacity = std::min(m_ring, m_allocCount - std::size_t(m_data - m_alloc));
    } else {
        m_front += n;
        m_capacity -= n;
    }
    // Only the values dropped: poisoning all the spare room each time would
    // make a sanitizer build's ring cost its length per point.
#if defined(DOUBLE_ARRAY_ASAN)
    ASAN_POISON_MEMORY_REGION(m_data - n, n * sizeof(double));
#endif
}

void DoubleArray::takeTail(std::size_t n, std::size_t opened)
{
#if defined(DOUBLE_ARRAY_ASAN)
    // What was opened and not written is spare room again.
    ASAN_POISON_MEMORY_REGION(m_data + m_size + n, (opened - n) * sizeof(double));
#else
    static_cast<void>(opened);
#endif
    m_size += n;
    dropFront(n);
}

void DoubleArray::slide(std::ptrdiff_t by)
{
    unpoisonAll();
    std::memmove(m_data + by, m_data, m_size * sizeof(double));
    m_data += by;
    m_capacity = std::min(m_ring, m_allocCount - std::size_t(m_data - m_alloc));
    poisonSpare();
}

void DoubleArray::release()
{
    // Memory handed back must not stay poisoned for its next owner.
    unpoisonAll();
    if (m_alloc) {
#if defined(DOUBLE_ARRAY_MAPPED)
        if (m_mirrored)
            munmap(m_alloc, m_allocCount * sizeof(double));
        else
#endif
            deallocate(m_alloc, m_allocCount, m_mapped);
    }
    m_alloc = m_data = nullptr;
    m_allocCount = 0;
}

void DoubleArray::clear()
{
    release();
    m_size = 0;
    m_capacity = 0;
    m_front = 0;
    m_mapped = false;
    m_ring = 0;
    m_origin = 0;
    m_mirrored = false;
}

void DoubleArray::setRing(std::size_t capacity)
{
    if (capacity == m_ring)
        return;
    if (capacity != 0
        && (capacity % kRingGranule != 0 || capacity < m_size || capacity > kMaxCount))
        throw std::bad_alloc();
    double *alloc = nullptr;
    std::size_t count = 0;
    bool mapped = false;
    bool mirrored = false;
    if (capacity == 0) {
        count = std::max<std::size_t>(16, m_size);
        alloc = allocate(count, mapped);
    } else {
        alloc = allocateMirrored(capacity);
        mirrored = alloc != nullptr;
        count = 2 * capacity;
        if (!alloc)
            alloc = allocate(count, mapped);
    }
    if (!alloc)
        throw std::bad_alloc();
    if (m_size > 0)
        std::memcpy(alloc, m_data, m_size * sizeof(double));
    release();
    m_alloc = m_data = alloc;
    m_allocCount = count;
    m_mapped = mapped || mirrored;
    m_mirrored = mirrored;
    m_ring = capacity;
    m_front = 0;
    m_origin = kRingOrigin;
    m_capacity = capacity != 0 ? capacity : count;
    poisonSpare();
}

void DoubleArray::swap(DoubleArray &other) noexcept
{
    std::swap(m_alloc, other.m_alloc);
    std::swap(m_allocCount, other.m_allocCount);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_front, other.m_front);
    std::swap(m_mapped, other.m_mapped);
    std::swap(m_ring, other.m_ring);
    std::swap(m_origin, other.m_origin);
    std::swap(m_mirrored, other.m_mirrored);
}

void DoubleArray::permute(const std::vector<std::size_t> &perm)
{
    const std::vector<double> copy(m_data, m_data + m_size);
    for (std::size_t i = 0; i < m_size; ++i)
        m_data[i] = copy[perm[i]];
}

std::size_t DoubleArray::bytes() const
{
    // A mirrored ring's second half is the same memory again.
    return (m_mirrored ? m_ring : m_allocCount) * sizeof(double);
}

void DoubleArray::reserveFront(std::size_t n)
{
    if (n <= frontRoom())
        return;
    if (m_ring != 0 || n > kMaxCount)
        throw std::bad_alloc();
    // Room in proportion to what is there: values that keep arriving in
    // front cost one copy each, on average.
    const std::size_t front = std::max({n, m_size, std::size_t(16)});
    std::size_t count = front + std::max(m_capacity, m_size);
    bool mapped = false;
    double *alloc = allocate(count, mapped);
    if (!alloc)
        throw std::bad_alloc();
    if (m_size > 0)
        std::memcpy(alloc + front, m_data, m_size * sizeof(double));
    release();
    m_alloc = alloc;
    m_allocCount = count;
    m_front = front;
    m_data = alloc + front;
    m_capacity = count - front;
    m_mapped = mapped;
    poisonSpare();
}

void DoubleArray::grow(std::size_t n)
{
    if (m_ring != 0) {
        // Only a ring without a mirror can make room, by moving its values
        // back to the start.
        if (n > m_ring || m_mirrored || m_data == m_alloc)
            throw std::bad_alloc();
        slide(-std::ptrdiff_t(m_data - m_alloc));
        return;
    }
    if (n > kMaxCount)
        throw std::bad_alloc();
    std::size_t count = m_capacity < 16 ? 16 : 2 * m_capacity;
    count = std::max(count, n) + m_front;

#if defined(DOUBLE_ARRAY_MAPPED)
    if (count * sizeof(double) >= kMapBytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = (count * sizeof(double) + page - 1) / page * page;
        void *p = nullptr;
        if (m_mapped) {
            unpoisonAll();
            p = mremap(m_alloc, m_allocCount * sizeof(double), bytes, MREMAP_MAYMOVE);
        } else {
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                if (m_size > 0)
                    std::memcpy(static_cast<double *>(p) + m_front, m_data,
                                m_size * sizeof(double));
                unpoisonAll();
                std::free(m_alloc);
            }
        }
        if (p == MAP_FAILED) {
            poisonSpare();
            throw std::bad_alloc();
        }
        // Huge pages: a few hundred times fewer page faults while loading and
        // TLB misses while drawing; at this size the last partly used page
        // is a small part of the whole.
        if (bytes >= kHugeBytes)
            madvise(p, bytes, MADV_HUGEPAGE);
        m_alloc = static_cast<double *>(p);
        m_allocCount = bytes / sizeof(double);
        m_data = m_alloc + m_front;
        m_capacity = m_allocCount - m_front;
        m_mapped = true;
        poisonSpare();
        return;
    }
#endif

    unpoisonAll();
    void *p = std::realloc(m_alloc, count * sizeof(double));
    if (p == nullptr) {
        poisonSpare();
        throw std::bad_alloc();
    }
    m_alloc = static_cast<double *>(p);
    m_allocCount = count;
    m_data = m_alloc + m_front;
    m_capacity = count - m_front;
    poisonSpare();
}

} // namespace fpchart
