// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// SSE2 as GCC and Clang announce it, and as MSVC has it on x86-64 (always)
// and on 32-bit x86 when asked to; elsewhere the plain loops do it.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FPCHART_MINMAX_SSE2 1
#include <emmintrin.h>
#endif

namespace fpchart {

/// The lowest and highest of \a n > 0 values, all finite, read at memory
/// speed.
std::pair<double, double> minMax(const double *values, std::size_t n);

/// The lowest and highest Y of every block of points, in levels of blocks
/// growing by a fixed factor, so that the extremes of any long run of points
/// come from a few blocks plus the points at its two ragged ends.
///
/// It summarises complete blocks only and may lag behind the array it
/// describes (after a failed allocation, say): queries read the blocks it has
/// and the points themselves for the rest, so they are exact either way.
/// About 0.8 % of the points' own memory.
class MinMaxPyramid
{
public:
    /// Points in a block of the first level.
    static constexpr std::size_t kLeaf = 128;
    /// Blocks of one level in a block of the next.
    static constexpr std::size_t kFan = 16;

    void clear();

    /// Forgets every block that holds point \a index or a later one.
    void truncate(std::size_t index);

    /// Summarises the complete blocks of y[0, n) not summarised yet. Blocks
    /// holding non-finite values get meaningless extremes; they never lie
    /// inside a run that a query may ask about. Never throws: without memory
    /// it stops and tries again on the next call.
    void extend(const double *y, std::size_t n) noexcept;

    /// Called after appending point \a n - 1: extends when that point
    /// completes a block.
    void appended(const double *y, std::size_t n) noexcept
    {
        if ((n & (kLeaf - 1)) == 0)
            extend(y, n);
    }

    /// The lowest and highest of y[i, j), i < j, all finite; \a y is the
    /// array the pyramid summarises.
    std::pair<double, double> minMax(const double *y, std::size_t i, std::size_t j) const;

    /// As minMax, but for a caller that needs the extremes only as far as
    /// they can still change something. The coarsest blocks are read first,
    /// then the finer ones at the ends; last, a ragged end of points is
    /// skipped where \a settled(found, lo, hi) says that values within the
    /// extremes [lo, hi] of the block enclosing it could not change what the
    /// extremes \a found so far give. The result may then be narrower than
    /// the true extremes, but never in a way that matters.
    ///
    /// y[finiteFrom, finiteTo) holds [i, j) and is all finite: only blocks
    /// within it enclose an end, as the extremes of a block with a
    /// non-finite value say nothing of its other values.
    template<typename Settled>
    std::pair<double, double> minMax(const double *y, std::size_t i, std::size_t j, Settled settled,
                                     std::size_t finiteFrom, std::size_t finiteTo) const;

    /// Points covered by the summaries of the first level.
    std::size_t covered() const { return m_levels.empty() ? 0 : m_levels[0].lo.size() * kLeaf; }

    /// Memory held, in bytes.
    std::size_t bytes() const;

private:
    /// The extremes of y[i, j) read from the points themselves.
    static std::pair<double, double> points(const double *y, std::size_t i, std::size_t j);

    /// The extremes of the first-level blocks [a, b), a < b: from the
    /// coarsest whole blocks inside them first, then from the finer ones at
    /// either end, coarse to fine.
    std::pair<double, double> blocks(std::size_t a, std::size_t b, std::size_t finiteFrom,
                                     std::size_t finiteTo) const;

    /// Whole blocks [a, b) of one level.
    struct Span
    {
        std::size_t a, b;
    };
    static constexpr std::size_t kMaxLevels = 24;
    /// The whole blocks of each level inside the first-level blocks [a, b),
    /// climbing while the next level has whole blocks inside them; returns
    /// the top level reached.
    std::size_t climb(Span (&spans)[kMaxLevels], std::size_t a, std::size_t b) const;

    /// Whether block \a k of level \a l exists and lies within
    /// y[finiteFrom, finiteTo), so that its extremes say something of every
    /// point it holds.
    bool usable(std::size_t l, std::size_t k, std::size_t finiteFrom, std::size_t finiteTo) const;

    struct Level
    {
        std::vector<double> lo;
        std::vector<double> hi;
    };
    std::vector<Level> m_levels;
};

inline bool MinMaxPyramid::usable(std::size_t l, std::size_t k, std::size_t finiteFrom,
                                  std::size_t finiteTo) const
{
    std::size_t points = kLeaf;
    for (std::size_t up = 0; up < l; ++up)
        points *= kFan;
    return k < m_levels[l].lo.size() && k * points >= finiteFrom && (k + 1) * points <= finiteTo;
}

inline std::size_t MinMaxPyramid::climb(Span (&spans)[kMaxLevels], std::size_t a,
                                        std::size_t b) const
{
    std::size_t top = 0;
    spans[0] = {a, b};
    while (top + 1 < m_levels.size() && top + 1 < kMaxLevels
           && spans[top].b - spans[top].a >= 2 * kFan) {
        const std::size_t up = (spans[top].a + kFan - 1) / kFan;
        const std::size_t upEnd = std::min(spans[top].b / kFan, m_levels[top + 1].lo.size());
        if (up >= upEnd)
            break;
        spans[++top] = {up, upEnd};
    }
    return top;
}

inline std::pair<double, double> MinMaxPyramid::blocks(std::size_t a0, std::size_t b0,
                                                       std::size_t finiteFrom,
                                                       std::size_t finiteTo) const
{
    // What a level leaves at either end of the level above is read from it,
    // after everything coarser.
    Span spans[kMaxLevels];
    const std::size_t top = climb(spans, a0, b0);
    std::pair<double, double> acc {m_levels[top].lo[spans[top].a], m_levels[top].hi[spans[top].a]};
    auto scan = [&](std::size_t l, std::size_t from, std::size_t to) {
        const double *lo = m_levels[l].lo.data();
        const double *hi = m_levels[l].hi.data();
        // Two chains each way: one would wait on every comparison, and a
        // frame runs this for every column.
        double lo0 = acc.first, lo1 = acc.first, hi0 = acc.second, hi1 = acc.second;
        std::size_t k = from;
#if defined(FPCHART_MINMAX_SSE2)
        // Four blocks a step, two to a register, where there are enough.
        if (k + 4 <= to) {
            __m128d l0 = _mm_set1_pd(acc.first), l1 = l0;
            __m128d h0 = _mm_set1_pd(acc.second), h1 = h0;
            for (; k + 4 <= to; k += 4) {
                l0 = _mm_min_pd(l0, _mm_loadu_pd(lo + k));
                l1 = _mm_min_pd(l1, _mm_loadu_pd(lo + k + 2));
                h0 = _mm_max_pd(h0, _mm_loadu_pd(hi + k));
                h1 = _mm_max_pd(h1, _mm_loadu_pd(hi + k + 2));
            }
            const __m128d lows = _mm_min_pd(l0, l1);
            const __m128d highs = _mm_max_pd(h0, h1);
            lo0 = _mm_cvtsd_f64(lows);
            lo1 = _mm_cvtsd_f64(_mm_unpackhi_pd(lows, lows));
            hi0 = _mm_cvtsd_f64(highs);
            hi1 = _mm_cvtsd_f64(_mm_unpackhi_pd(highs, highs));
        }
#endif
        for (; k + 2 <= to; k += 2) {
            lo0 = std::min(lo0, lo[k]);
            lo1 = std::min(lo1, lo[k + 1]);
            hi0 = std::max(hi0, hi[k]);
            hi1 = std::max(hi1, hi[k + 1]);
        }
        if (k < to) {
            lo0 = std::min(lo0, lo[k]);
            hi0 = std::max(hi0, hi[k]);
        }
        acc = {std::min(lo0, lo1), std::max(hi0, hi1)};
    };
    // A ragged end of blocks is skipped where its enclosing block holds no
    // new extreme, which costs less than asking the caller: the blocks are
    // few. Block k of level l, when it exists, encloses the ragged end.
    auto enclosingWithin = [&](std::size_t l, std::size_t k) {
        return usable(l, k, finiteFrom, finiteTo) && m_levels[l].lo[k] >= acc.first
            && m_levels[l].hi[k] <= acc.second;
    };
    scan(top, spans[top].a, spans[top].b);
    for (std::size_t l = top; l-- > 0;) {
        const Span inner = spans[l + 1];
        const Span outer = spans[l];
        if (outer.a < inner.a * kFan && !enclosingWithin(l + 1, inner.a - 1))
            scan(l, outer.a, inner.a * kFan);
        if (inner.b * kFan < outer.b && !enclosingWithin(l + 1, inner.b))
            scan(l, inner.b * kFan, outer.b);
    }
    return acc;
}

template<typename Settled>
inline std::pair<double, double>
MinMaxPyramid::minMax(const double *y, std::size_t i, std::size_t j, Settled settled,
                      std::size_t finiteFrom, std::size_t finiteTo) const
{
    if (m_levels.empty() || j - i < 2 * kLeaf)
        return points(y, i, j);
    // The whole first-level blocks inside [i, j).
    const std::size_t a = (i + kLeaf - 1) / kLeaf;
    const std::size_t b = std::min(j / kLeaf, m_levels[0].lo.size());
    if (a >= b)
        return points(y, i, j);
    std::pair<double, double> found = blocks(a, b, finiteFrom, finiteTo);

    // The ragged ends of points, each skipped where its enclosing block
    // could not change what the extremes found so far give the caller.
    const auto endSettled = [&](std::size_t k) {
        return usable(0, k, finiteFrom, finiteTo)
            && settled(found, m_levels[0].lo[k], m_levels[0].hi[k]);
    };
    const auto take = [&found](std::pair<double, double> v) {
        found.first = std::min(found.first, v.first);
        found.second = std::max(found.second, v.second);
    };
    if (i < a * kLeaf && !endSettled(a - 1))
        take(points(y, i, a * kLeaf));
    if (b * kLeaf < j && !endSettled(b))
        take(points(y, b * kLeaf, j));
    return found;
}

} // namespace fpchart
