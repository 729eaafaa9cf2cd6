// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/PlotView.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

class QTransform;

namespace fpchart {

struct Points;

// Coordinates are mapped in long double: its wider exponent keeps values
// near ±1e308 and denormal ranges finite after scaling, and its longer
// significand places column edges exactly. Mapping in double instead would
// move pixels at those edges, so the type is required, not emulated.
using LD = long double;
static_assert(std::numeric_limits<LD>::max_exponent > std::numeric_limits<double>::max_exponent
                  && std::numeric_limits<LD>::min_exponent
                      < std::numeric_limits<double>::min_exponent
                  && std::numeric_limits<LD>::digits >= 64,
              "the line painter needs a long double with a wider exponent than double and at "
              "least a 64-bit significand (x87 extended precision or IEEE quadruple); this "
              "target's long double is narrower");

/// How a series' raw values become logical and device coordinates.
struct LineMapping
{
    LD ax = 1, bx = 0; // logical x = ax * raw x + bx
    LD ay = 1, by = 0; // logical y = ay * raw y + by
    LD sx = 1, tx = 0; // device x = sx * logical x + tx
    double sy = 1, ty = 0; // device y = sy * logical y + ty, where that holds

    // The same in double, for the common case where nothing overflows.
    double axd = 1, bxd = 0, ayd = 1, byd = 0;

    LD px(double x) const { return ax * LD(x) + bx; }
    LD py(double y) const { return ay * LD(y) + by; }
    LD deviceX(double x) const { return sx * px(x) + tx; }
    /// The raw x that lands on device x \a dev, with \a r = reciprocals():
    /// the divisions done once, not once a column.
    LD rawXAt(LD dev, std::pair<LD, LD> r) const { return ((dev - tx) * r.first - bx) * r.second; }
    std::pair<LD, LD> reciprocals() const { return {1 / sx, 1 / ax}; }
};

/// The mapping of \a points' raw values (times their multipliers) onto
/// \a view's area, and of that onto the device through \a device. A rotated
/// or sheared transform gets device columns that are only approximate, which
/// costs exactness of the per-column reduction but nothing else.
LineMapping lineMapping(const PlotView &view, const Points &points, const QTransform &device);

/// The next double towards +infinity (\a up) or -infinity from a finite
/// \a d; std::nextafter, without its call, for once a column.
inline double nextDouble(double d, bool up)
{
    if (d == 0)
        return up ? std::numeric_limits<double>::denorm_min()
                  : -std::numeric_limits<double>::denorm_min();
    auto bits = std::bit_cast<std::uint64_t>(d);
    // Away from zero is one more in magnitude, towards it one less.
    bits += (d > 0) == up ? 1 : std::uint64_t(-1);
    return std::bit_cast<double>(bits);
}

/// The smallest double d >= v: for doubles x, x < v exactly when x < d.
inline double ceilToDouble(LD v)
{
    auto d = static_cast<double>(v);
    if (LD(d) < v)
        d = nextDouble(d, true);
    return d;
}

/// The largest double d <= v: for doubles x, x <= v exactly when x <= d.
inline double floorToDouble(LD v)
{
    auto d = static_cast<double>(v);
    if (LD(d) > v)
        d = nextDouble(d, false);
    return d;
}

} // namespace fpchart
