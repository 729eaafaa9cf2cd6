#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace fastline {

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

    struct Level
    {
        std::vector<double> lo;
        std::vector<double> hi;
    };
    std::vector<Level> m_levels;
};

template<typename Settled>
std::pair<double, double> MinMaxPyramid::minMax(const double *y, std::size_t i, std::size_t j,
                                                Settled settled, std::size_t finiteFrom,
                                                std::size_t finiteTo) const
{
    if (m_levels.empty() || j - i < 2 * kLeaf)
        return points(y, i, j);
    const std::size_t a0 = (i + kLeaf - 1) / kLeaf;
    const std::size_t b0 = std::min(j / kLeaf, m_levels[0].lo.size());
    if (a0 >= b0)
        return points(y, i, j);

    // Whole blocks [a, b) of each level, climbing while the next level has
    // whole blocks inside them; what a level leaves at either end is read
    // from it, after everything coarser.
    struct Span
    {
        std::size_t a, b;
    };
    Span spans[24];
    std::size_t top = 0;
    spans[0] = {a0, b0};
    while (top + 1 < m_levels.size() && top + 1 < std::size(spans)
           && spans[top].b - spans[top].a >= 2 * kFan) {
        const std::size_t up = (spans[top].a + kFan - 1) / kFan;
        const std::size_t upEnd = std::min(spans[top].b / kFan, m_levels[top + 1].lo.size());
        if (up >= upEnd)
            break;
        spans[++top] = {up, upEnd};
    }
    std::pair<double, double> acc {m_levels[top].lo[spans[top].a], m_levels[top].hi[spans[top].a]};
    auto scan = [&](std::size_t l, std::size_t from, std::size_t to) {
        const double *lo = m_levels[l].lo.data();
        const double *hi = m_levels[l].hi.data();
        // Two chains each way: one would wait on every comparison, and a
        // frame runs this for every column.
        double lo0 = acc.first, lo1 = acc.first, hi0 = acc.second, hi1 = acc.second;
        std::size_t k = from;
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
    // Block k of level l, when it exists, encloses a ragged end. A ragged
    // end of blocks is skipped where its enclosing block holds no new
    // extreme, which costs less than asking: the blocks are few. Points
    // are many, so for them the caller is asked.
    auto usable = [&](std::size_t l, std::size_t k) {
        std::size_t points = kLeaf;
        for (std::size_t up = 0; up < l; ++up)
            points *= kFan;
        return k < m_levels[l].lo.size() && k * points >= finiteFrom
            && (k + 1) * points <= finiteTo;
    };
    auto enclosingWithin = [&](std::size_t l, std::size_t k) {
        return usable(l, k) && m_levels[l].lo[k] >= acc.first && m_levels[l].hi[k] <= acc.second;
    };
    auto enclosingSettled = [&](std::size_t l, std::size_t k) {
        return usable(l, k) && settled(acc, m_levels[l].lo[k], m_levels[l].hi[k]);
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
    auto take = [&acc](std::pair<double, double> v) {
        acc.first = std::min(acc.first, v.first);
        acc.second = std::max(acc.second, v.second);
    };
    if (i < a0 * kLeaf && !enclosingSettled(0, a0 - 1))
        take(points(y, i, a0 * kLeaf));
    if (b0 * kLeaf < j && !enclosingSettled(0, b0))
        take(points(y, b0 * kLeaf, j));
    return acc;
}

} // namespace fastline
