// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "model/DoubleArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__linux__)
#define DOUBLE_ARRAY_MAPPED
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace fpchart {

DoubleArray::~DoubleArray()
{
    clear();
}

void DoubleArray::poisonSpare()
{
#if defined(DOUBLE_ARRAY_ASAN)
    if (m_data)
        ASAN_POISON_MEMORY_REGION(m_data + m_size, (m_capacity - m_size) * sizeof(double));
#endif
}

void DoubleArray::unpoisonAll()
{
    if (m_data)
        DOUBLE_ARRAY_UNPOISON(m_data, m_capacity);
}

void DoubleArray::appendUnchecked(const double *values, std::size_t n)
{
    if (n == 0)
        return;
    DOUBLE_ARRAY_UNPOISON(m_data + m_size, n);
    std::memcpy(m_data + m_size, values, n * sizeof(double));
    m_size += n;
}

void DoubleArray::insertUnchecked(std::size_t pos, double v)
{
    DOUBLE_ARRAY_UNPOISON(m_data + m_size, 1);
    if (pos < m_size)
        std::memmove(m_data + pos + 1, m_data + pos, (m_size - pos) * sizeof(double));
    m_data[pos] = v;
    ++m_size;
}

void DoubleArray::truncate(std::size_t n)
{
    if (n >= m_size)
        return;
    m_size = n;
    poisonSpare();
}

void DoubleArray::clear()
{
    // Memory handed back must not stay poisoned for its next owner.
    unpoisonAll();
#if defined(DOUBLE_ARRAY_MAPPED)
    if (m_mapped)
        munmap(m_data, m_capacity * sizeof(double));
    else
        std::free(m_data);
#else
    std::free(m_data);
#endif
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_mapped = false;
}

void DoubleArray::permute(const std::vector<std::size_t> &perm)
{
    const std::vector<double> copy(m_data, m_data + m_size);
    for (std::size_t i = 0; i < m_size; ++i)
        m_data[i] = copy[perm[i]];
}

void DoubleArray::grow(std::size_t n)
{
    constexpr std::size_t maxCount = std::numeric_limits<std::size_t>::max() / sizeof(double) / 2;
    if (n > maxCount)
        throw std::bad_alloc();
    std::size_t count = m_capacity < 16 ? 16 : 2 * m_capacity;
    if (count < n)
        count = n;

#if defined(DOUBLE_ARRAY_MAPPED)
    std::size_t bytes = count * sizeof(double);
    if (bytes >= kMapBytes) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        bytes = (bytes + page - 1) / page * page;
        void *p = nullptr;
        if (m_mapped) {
            unpoisonAll();
            p = mremap(m_data, m_capacity * sizeof(double), bytes, MREMAP_MAYMOVE);
        } else {
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                if (m_size > 0)
                    std::memcpy(p, m_data, m_size * sizeof(double));
                unpoisonAll();
                std::free(m_data);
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
        m_data = static_cast<double *>(p);
        m_capacity = bytes / sizeof(double);
        m_mapped = true;
        poisonSpare();
        return;
    }
#endif

    unpoisonAll();
    void *p = std::realloc(m_data, count * sizeof(double));
    if (p == nullptr) {
        poisonSpare();
        throw std::bad_alloc();
    }
    m_data = static_cast<double *>(p);
    m_capacity = count;
    poisonSpare();
}

} // namespace fpchart
