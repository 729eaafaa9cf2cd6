// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "paint/ExtendedFloat.h"

#include <fpchart/Range.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

class QTransform;

namespace fpchart {

struct PlotView;
struct Points;

// Coordinates are mapped in the x87 extended format: its wider exponent
// keeps values near ±1e308 and denormal ranges finite after scaling, and
// its 64-bit significand places column edges exactly. Mapping in double
// instead would move pixels at those edges. Where long double is that
// format (x86 with GCC or Clang) it is used as it is; elsewhere, or when
// FPCHART_PORTABLE_MAPPING forces it, ExtendedFloat computes the same bits
// in software, so every platform draws the same picture.
#if !defined(FPCHART_PORTABLE_MAPPING) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define FPCHART_NATIVE_EXTENDED 1
using LD = long double;
#else
#define FPCHART_NATIVE_EXTENDED 0
using LD = ExtendedFloat;
#endif

/// What <cmath> gives a long double, for LD.
namespace ld {
#if FPCHART_NATIVE_EXTENDED
using std::abs;
using std::ceil;
using std::floor;
using std::isfinite;
using std::sqrt;
#else
inline LD abs(const LD &v)
{
    return ExtendedFloat::abs(v);
}
inline LD ceil(const LD &v)
{
    return ExtendedFloat::ceil(v);
}
inline LD floor(const LD &v)
{
    return ExtendedFloat::floor(v);
}
inline bool isfinite(const LD &v)
{
    return ExtendedFloat::isfinite(v);
}
inline LD sqrt(const LD &v)
{
    return ExtendedFloat::sqrt(v);
}
#endif
} // namespace ld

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

/// What a mapping is made of, as plain numbers: the view's area and ranges,
/// the series' multipliers, and the device transform, of which a scale and
/// a translation are used as they are and any other only by its
/// determinant.
struct MappingInput
{
    double left = 0, top = 0, width = 1, height = 1;
    Range x {0, 1};
    Range y {0, 1};
    double xMultiplier = 1, yMultiplier = 1;
    bool scaleOnly = true; // m11, m22, dx and dy are the whole transform
    double m11 = 1, m22 = 1, dx = 0, dy = 0;
    double determinant = 1;
};

/// The mapping of \a points' raw values (times their multipliers) onto
/// \a view's area, and of that onto the device through \a device. A rotated
/// or sheared transform gets device columns that are only approximate, which
/// costs exactness of the per-column reduction but nothing else.
LineMapping lineMapping(const PlotView &view, const Points &points, const QTransform &device);

/// The same from plain numbers.
inline LineMapping lineMapping(const MappingInput &in)
{
    LineMapping map;
    const LD kx = LD(in.width) / (LD(in.x.max) - LD(in.x.min));
    const LD ky = LD(in.height) / (LD(in.y.max) - LD(in.y.min));
    map.ax = LD(in.xMultiplier) * kx;
    map.bx = LD(in.left) - LD(in.x.min) * kx;
    map.ay = -LD(in.yMultiplier) * ky;
    map.by = LD(in.top) + LD(in.height) + LD(in.y.min) * ky;
    map.axd = static_cast<double>(map.ax);
    map.bxd = static_cast<double>(map.bx);
    map.ayd = static_cast<double>(map.ay);
    map.byd = static_cast<double>(map.by);

    if (in.scaleOnly && in.m11 != 0) {
        map.sx = in.m11;
        map.tx = in.dx;
        map.sy = in.m22;
        map.ty = in.dy;
    } else {
        map.sx = ld::sqrt(ld::abs(LD(in.determinant)));
        if (!(map.sx > 0) || !ld::isfinite(map.sx))
            map.sx = 1;
        map.tx = 0;
    }
    return map;
}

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
