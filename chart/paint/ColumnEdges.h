// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "paint/LineMapping.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace fpchart {

/// First index in [lo, hi) whose value does not satisfy \a pred, which
/// holds for a prefix of the range: std::partition_point over an index.
template<typename XS, typename Pred>
inline std::size_t partitionPoint(const XS &x, std::size_t lo, std::size_t hi, Pred pred)
{
    std::size_t count = hi - lo;
    while (count > 0) {
        const std::size_t step = count / 2;
        const std::size_t mid = lo + step;
        if (pred(x[mid])) {
            lo = mid + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return lo;
}

/// First index in [i, end) whose value is not in the group, given that
/// inGroup holds for a prefix of the range. \a guess is where the group is
/// expected to end; the search gallops out from there, so a good guess costs
/// two neighbouring probes and a bad one a few more, however long the range.
/// \a x reads the values by index (see model/Points.h).
template<typename XS, typename InGroup>
inline std::size_t groupEnd(const XS &x, std::size_t i, std::size_t end, std::size_t guess,
                            InGroup inGroup)
{
    if (i >= end || !inGroup(x[i]))
        return i;
    std::size_t lo = i; // inGroup(x[lo]) holds
    std::size_t hi = end; // end, or !inGroup(x[hi])
    const std::size_t g = std::clamp(guess, i + 1, end) - 1; // guessed last member
    if (g > lo && !inGroup(x[g])) {
        hi = g;
        for (std::size_t step = 1; step < hi - lo; step *= 2) {
            if (inGroup(x[hi - step])) {
                lo = hi - step;
                break;
            }
            hi -= step;
        }
    } else {
        lo = g;
        for (std::size_t step = 1; step < hi - lo; step *= 2) {
            if (!inGroup(x[lo + step])) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
    }
    return partitionPoint(x, lo + 1, hi, inGroup);
}

/// Where the device columns of a dense line end, as raw x. Points are taken
/// in ascending x; the columns then run rightward, or leftward where the map
/// mirrors x. Either way a column holds the points whose x lies below its
/// far edge's limit, so one search finds where it ends.
///
/// The limits come in double with a bound on their error first: points
/// farther than that from an edge fall on the same side of it as of the
/// exact edge in the mapping's wide type, and only a point within the bound
/// needs that one.
class ColumnEdges
{
public:
    explicit ColumnEdges(const LineMapping &map)
        : m_map(map), m_reciprocals(map.reciprocals()), m_rightward(map.ax * map.sx > 0),
          m_farSide(m_rightward ? 1 : 0)
    {
        // rawXAt(d) = d * a + b, expanded.
        const auto [rs, ra] = m_reciprocals;
        const LD a = rs * ra;
        const LD b = -(map.tx * rs + map.bx) * ra;
        m_a = static_cast<double>(a);
        m_b = static_cast<double>(b);
        // The expanded terms bound the rounding of both formulas.
        m_terms = static_cast<double>(ld::abs(map.tx * rs * ra) + ld::abs(map.bx * ra));
        m_quick = std::isfinite(m_a) && std::isfinite(m_b) && std::isfinite(m_terms)
            && std::abs(m_a) < 0x1p900 && std::abs(m_b) < 0x1p900 && m_terms < 0x1p900;
    }

    /// Whether the columns run rightward as x grows.
    bool rightward() const { return m_rightward; }

    /// The end of column \a column's points in [i, end), which start at i:
    /// the first index past the column. \a guess is where it likely ends.
    template<typename XS>
    std::size_t end(const XS &x, std::size_t i, std::size_t end, std::size_t guess,
                    long long column) const
    {
        // The device x of the column's far edge in the direction of growing x.
        const long long edge = column + m_farSide;
        const auto [estimate, tol] = quickLimit(edge);
        const double e = estimate; // a lambda cannot capture a binding
        std::size_t j = groupEnd(x, i, end, guess, [e](double v) { return v < e; });
        if ((j == i || x[j - 1] < e - tol) && (j == end || x[j] > e + tol))
            return j;
        const double limit = exactLimit(edge);
        return groupEnd(x, i, end, guess, [limit](double v) { return v < limit; });
    }

private:
    /// The raw x at device x \a edge and its error bound, infinite when
    /// unknown.
    std::pair<double, double> quickLimit(long long edge) const
    {
        if (!m_quick)
            return {0, std::numeric_limits<double>::infinity()};
        const double d = static_cast<double>(edge) * m_a;
        const double e = d + m_b;
        return {e, (std::abs(d) + std::abs(m_b) + std::abs(e) + m_terms) * 0x1p-50 + 0x1p-1000};
    }

    /// The double that x must lie below to be on this side of device x
    /// \a edge. Rightward a column ends before the edge, so that is the
    /// smallest double not below it; leftward the edge itself still belongs
    /// to the column, so it is the smallest double above it.
    double exactLimit(long long edge) const
    {
        const LD at = m_map.rawXAt(LD(edge), m_reciprocals);
        return m_rightward ? ceilToDouble(at) : nextDouble(floorToDouble(at), true);
    }

    const LineMapping &m_map;
    std::pair<LD, LD> m_reciprocals;
    bool m_rightward;
    long long m_farSide; // 1 rightward, where the far edge is the next column's start
    double m_a = 0, m_b = 0, m_terms = 0;
    bool m_quick = false;
};

} // namespace fpchart
