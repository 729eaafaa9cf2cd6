// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "view/ViewRange.h"

#include "layout/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fpchart::ViewRange {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

// Keeps both ends of a range given in halves within the doubles, moving it
// back inside when \a keepWidth (a pan) or cutting it (a zoom out).
Range finiteFromHalves(double lo2, double hi2, bool keepWidth)
{
    if (keepWidth) {
        if (lo2 < -kMax / 2) {
            hi2 += -kMax / 2 - lo2;
            lo2 = -kMax / 2;
        }
        if (hi2 > kMax / 2) {
            lo2 -= hi2 - kMax / 2;
            hi2 = kMax / 2;
        }
    }
    lo2 = std::clamp(lo2, -kMax / 2, kMax / 2);
    hi2 = std::clamp(hi2, -kMax / 2, kMax / 2);
    return {2 * lo2, 2 * hi2};
}

// The value a fraction \a f of the way through \a range.
double valueAt(Range range, double f)
{
    // In halves, so that no span near the double limits overflows.
    const double half = range.max / 2 - range.min / 2;
    return (range.min / 2 + f * half) * 2;
}

std::optional<PlotView> showableView(const PlotView &view, Range x, Range y)
{
    if (!showable(x) || !showable(y))
        return std::nullopt;
    return PlotView {view.area, x, y};
}

} // namespace

double pixelX(const PlotView &view, double x)
{
    const double f = AxisTicks::fraction(x, view.x.min, view.x.max);
    return view.area.left() + f * view.area.width();
}

double pixelY(const PlotView &view, double y)
{
    const double f = AxisTicks::fraction(y, view.y.min, view.y.max);
    return view.area.bottom() - f * view.area.height();
}

double valueX(const PlotView &view, double pixel)
{
    return valueAt(view.x, (pixel - view.area.left()) / view.area.width());
}

double valueY(const PlotView &view, double pixel)
{
    return valueAt(view.y, (view.area.bottom() - pixel) / view.area.height());
}

double minimumSpan(double lo, double hi)
{
    const double magnitude = std::max(std::abs(lo), std::abs(hi));
    const double ulp = magnitude < kMax ? std::nextafter(magnitude, kMax) - magnitude
                                        : magnitude - std::nextafter(magnitude, 0.0);
    return std::max(16 * ulp, 16 * std::numeric_limits<double>::min());
}

Range shifted(Range s, double fraction)
{
    const double half = s.max / 2 - s.min / 2;
    return finiteFromHalves(s.min / 2 - fraction * half, s.max / 2 - fraction * half, true);
}

Range scaled(Range s, double anchor, double factor)
{
    const Range out = finiteFromHalves(anchor / 2 - (anchor / 2 - s.min / 2) * factor,
                                       anchor / 2 + (s.max / 2 - anchor / 2) * factor, false);
    const double narrowest = minimumSpan(out.min, out.max);
    if (out.max / 2 - out.min / 2 >= narrowest / 2)
        return out;
    if (s.max / 2 - s.min / 2 <= narrowest / 2 * (1 + 1e-9))
        return s; // already as narrow as it goes
    return finiteFromHalves(anchor / 2 - narrowest / 4, anchor / 2 + narrowest / 4, true);
}

Range atLeastMinimum(Range r)
{
    const double narrowest = minimumSpan(r.min, r.max);
    if (r.max / 2 - r.min / 2 >= narrowest / 2)
        return r;
    const double middle = r.min / 2 + r.max / 2;
    return finiteFromHalves(middle / 2 - narrowest / 4, middle / 2 + narrowest / 4, true);
}

bool showable(Range range)
{
    return std::isfinite(range.min) && std::isfinite(range.max) && range.min < range.max;
}

std::optional<PlotView> zoomedAbout(const PlotView &view, QPointF centre, double factor)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return std::nullopt;
    return showableView(view, scaled(view.x, valueX(view, centre.x()), factor),
                        scaled(view.y, valueY(view, centre.y()), factor));
}

std::optional<PlotView> pannedBy(const PlotView &view, QPointF pixels)
{
    // The area spans the plot's pixel centres: one pixel less than the plot.
    if (view.area.width() < 1 || view.area.height() < 1)
        return std::nullopt;
    return showableView(view, shifted(view.x, pixels.x() / view.area.width()),
                        shifted(view.y, -pixels.y() / view.area.height()));
}

std::optional<PlotView> boxed(const PlotView &view, const QRectF &box)
{
    const QRectF b = box.normalized();
    return showableView(view, atLeastMinimum({valueX(view, b.left()), valueX(view, b.right())}),
                        atLeastMinimum({valueY(view, b.bottom()), valueY(view, b.top())}));
}

} // namespace fpchart::ViewRange
