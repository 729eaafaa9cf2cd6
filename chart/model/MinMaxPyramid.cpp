// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "model/MinMaxPyramid.h"

#include <algorithm>
#include <new>

namespace fpchart {

std::pair<double, double> minMax(const double *values, std::size_t n)
{
    std::size_t i = 0;
    double lo = values[0];
    double hi = values[0];
#if defined(FPCHART_MINMAX_SSE2)
    // Four streams, a quarter of the range each, two values a step: more
    // reads in flight than one stream gets, so the loop runs at memory speed.
    if (n >= 32) {
        const std::size_t quarter = (n / 4) & ~std::size_t(1);
        const double *s0 = values;
        const double *s1 = values + quarter;
        const double *s2 = values + 2 * quarter;
        const double *s3 = values + 3 * quarter;
        __m128d lo0 = _mm_loadu_pd(s0), hi0 = lo0;
        __m128d lo1 = _mm_loadu_pd(s1), hi1 = lo1;
        __m128d lo2 = _mm_loadu_pd(s2), hi2 = lo2;
        __m128d lo3 = _mm_loadu_pd(s3), hi3 = lo3;
        for (std::size_t k = 2; k < quarter; k += 2) {
            const __m128d a = _mm_loadu_pd(s0 + k);
            const __m128d b = _mm_loadu_pd(s1 + k);
            const __m128d c = _mm_loadu_pd(s2 + k);
            const __m128d e = _mm_loadu_pd(s3 + k);
            lo0 = _mm_min_pd(lo0, a);
            hi0 = _mm_max_pd(hi0, a);
            lo1 = _mm_min_pd(lo1, b);
            hi1 = _mm_max_pd(hi1, b);
            lo2 = _mm_min_pd(lo2, c);
            hi2 = _mm_max_pd(hi2, c);
            lo3 = _mm_min_pd(lo3, e);
            hi3 = _mm_max_pd(hi3, e);
        }
        const __m128d l = _mm_min_pd(_mm_min_pd(lo0, lo1), _mm_min_pd(lo2, lo3));
        const __m128d h = _mm_max_pd(_mm_max_pd(hi0, hi1), _mm_max_pd(hi2, hi3));
        double ls[2];
        double hs[2];
        _mm_storeu_pd(ls, l);
        _mm_storeu_pd(hs, h);
        lo = std::min(ls[0], ls[1]);
        hi = std::max(hs[0], hs[1]);
        i = 4 * quarter;
    }
#endif
    for (; i < n; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    return {lo, hi};
}

namespace {

/// Room for \a n blocks in both arrays, so that pushing them cannot throw
/// half-way. Grown by half, not doubled: the slack stays small beside the
/// points' own memory.
template<typename Level> void reserveFor(Level &level, std::size_t n)
{
    if (level.lo.capacity() >= n && level.hi.capacity() >= n)
        return;
    const std::size_t want = std::max(n, level.lo.size() + level.lo.size() / 2);
    level.lo.reserve(want);
    level.hi.reserve(want);
}

} // namespace

void MinMaxPyramid::clear()
{
    m_levels = {};
}

void MinMaxPyramid::truncate(std::size_t index)
{
    std::size_t blocks = index / kLeaf; // first-level blocks kept
    for (Level &level : m_levels) {
        if (level.lo.size() > blocks) {
            level.lo.resize(blocks);
            level.hi.resize(blocks);
        }
        blocks /= kFan;
    }
}

void MinMaxPyramid::extend(const double *y, std::size_t n) noexcept
{
    try {
        if (n < kLeaf)
            return;
        if (m_levels.empty())
            m_levels.emplace_back();
        Level &first = m_levels[0];
        const std::size_t blocks = n / kLeaf;
        reserveFor(first, blocks);
        for (std::size_t b = first.lo.size(); b < blocks; ++b) {
            const auto [lo, hi] = fpchart::minMax(y + b * kLeaf, kLeaf);
            first.lo.push_back(lo);
            first.hi.push_back(hi);
        }
        for (std::size_t l = 1;; ++l) {
            const std::size_t below = m_levels[l - 1].lo.size();
            if (below < kFan)
                break;
            if (l == m_levels.size())
                m_levels.emplace_back();
            Level &up = m_levels[l];
            const Level &down = m_levels[l - 1];
            reserveFor(up, below / kFan);
            for (std::size_t b = up.lo.size(); b < below / kFan; ++b) {
                const double *lo = down.lo.data() + b * kFan;
                const double *hi = down.hi.data() + b * kFan;
                up.lo.push_back(*std::min_element(lo, lo + kFan));
                up.hi.push_back(*std::max_element(hi, hi + kFan));
            }
        }
    } catch (const std::bad_alloc &) {
        // Levels stay consistent with what they hold; the rest is read from
        // the points until a later call gets the memory.
    }
}

std::pair<double, double> MinMaxPyramid::minMax(const double *y, std::size_t i, std::size_t j) const
{
    // Nothing is ever settled, and [i, j) itself is the finite stretch.
    return minMax(
        y, i, j, [](std::pair<double, double>, double, double) { return false; }, i, j);
}

std::pair<double, double> MinMaxPyramid::points(const double *y, std::size_t i, std::size_t j)
{
    return fpchart::minMax(y + i, j - i);
}

std::size_t MinMaxPyramid::bytes() const
{
    std::size_t total = m_levels.capacity() * sizeof(Level);
    for (const Level &level : m_levels)
        total += (level.lo.capacity() + level.hi.capacity()) * sizeof(double);
    return total;
}

} // namespace fpchart
