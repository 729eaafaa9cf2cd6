// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "view/InView.h"

#include "model/MinMaxPyramid.h"

#include <algorithm>
#include <cmath>

namespace fpchart {

namespace {

// Runs shorter than this are read point by point: the pyramid's blocks
// cover them only partly.
constexpr std::size_t kShortRun = 2 * MinMaxPyramid::kLeaf;

// Counts the points of a series that lie inside an x and a y range while reading as few of them as
// it can. Where X ascends, two binary searches cut the array to one index stretch, which is split
// at its breaks into finite runs. Each run is settled from its pyramid extremes if they allow it,
// and halved otherwise. In other cases each point is tested in turn.
struct Counter
{
    const Points &points;
    Range y;

    bool shows(double raw) const
    {
        const double v = raw * points.yMultiplier;
        return v >= y.min && v <= y.max; // false for NaN
    }

    std::size_t read(std::size_t i, std::size_t j) const
    {
        std::size_t n = 0;
        for (std::size_t k = i; k < j; ++k)
            n += shows(points.y[k]) ? 1U : 0U;
        return n;
    }

    // [i, j) holds no break: every Y is finite.
    std::size_t finiteRun(std::size_t i, std::size_t j) const
    {
        // The length test also ends the recursion below: halving brings a run under kShortRun
        // sooner or later.
        if (!points.pyramid || j - i < kShortRun)
            return read(i, j);
        const auto [lo, hi] = points.pyramid->minMax(points.y, i, j);
        const double a = lo * points.yMultiplier;
        const double b = hi * points.yMultiplier;
        // A negative multiplier swaps the extremes: 1 and 3 times -2 give -2 and -6, hence the min
        // and max here.
        if (std::min(a, b) >= y.min && std::max(a, b) <= y.max)
            return j - i;
        if (std::min(a, b) > y.max || std::max(a, b) < y.min)
            return 0;
        const std::size_t middle = i + (j - i) / 2;
        return finiteRun(i, middle) + finiteRun(middle, j);
    }

    // [i, j) between the breaks in it.
    std::size_t run(std::size_t i, std::size_t j) const
    {
        const std::size_t *breaks = points.breaks;
        const std::size_t *end = breaks + points.breakCount;
        const std::size_t *b = breaks ? std::lower_bound(breaks, end, i) : end;
        std::size_t n = 0;
        // For [10, 20) with breaks at 13 and 19, this counts [10, 13) and [14, 19) and leaves i at
        // 20, so no tail remains.
        for (; b != end && *b < j; ++b) {
            n += finiteRun(i, *b);
            i = *b + 1;
        }
        return n + (i < j ? finiteRun(i, j) : 0);
    }
};

} // namespace

std::size_t countInView(const Points &points, Range x, Range y)
{
    if (!points.x || !points.y || points.count == 0)
        return 0;
    const Counter counter {points, y};
    const double mx = points.xMultiplier;
    const double *xs = points.x;
    // A negative multiplier would make the shown X descend, and the searches need predicates that
    // hold for a prefix.
    if (points.ascending && mx > 0) {
        const auto first = std::partition_point(xs, xs + points.count,
                                                [mx, &x](double v) { return v * mx < x.min; });
        // Searching from first keeps last from falling before it. The <= keeps points equal to
        // x.max: X of 1, 2, 2, 3 in [2, 2] gives indices 1 to 3, end excluded.
        const auto last = std::partition_point(first, xs + points.count,
                                               [mx, &x](double v) { return v * mx <= x.max; });
        return counter.run(static_cast<std::size_t>(first - xs),
                           static_cast<std::size_t>(last - xs));
    }
    std::size_t n = 0;
    for (std::size_t k = 0; k < points.count; ++k) {
        const double v = xs[k] * mx;
        n += v >= x.min && v <= x.max && counter.shows(points.y[k]) ? 1U : 0U;
    }
    return n;
}

} // namespace fpchart
