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

// A range worked at the scale 2^k of AxisTicks::scaleExponent(), where no
// span overflows near the largest doubles and no bit is lost among the
// subnormals; its ends at that scale.
struct Scaled
{
    explicit Scaled(Range r, double also = 0)
        : k(AxisTicks::scaleExponent(std::max(std::abs(r.min), std::abs(r.max)), also)),
          lo(at(r.min)), hi(at(r.max))
    {
    }

    double at(double value) const { return std::ldexp(value, k); }
    double width() const { return hi - lo; }

    // The range from \a a to \a b at this scale, kept within the doubles:
    // moved back inside when \a keepWidth (a pan), cut otherwise (a zoom).
    Range back(double a, double b, bool keepWidth) const
    {
        const double limit = std::ldexp(kMax, k); // infinite where the range is small
        if (keepWidth) {
            if (a < -limit) {
                b += -limit - a;
                a = -limit;
            }
            if (b > limit) {
                a -= b - limit;
                b = limit;
            }
        }
        a = std::clamp(a, -limit, limit);
        b = std::clamp(b, -limit, limit);
        return {std::ldexp(a, -k), std::ldexp(b, -k)};
    }

    int k;
    double lo;
    double hi;
};

// The value a fraction \a f of the way through \a range.
double valueAt(Range range, double f)
{
    const Scaled s(range);
    return std::ldexp(s.lo + f * s.width(), -s.k);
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

Range shifted(Range r, double fraction)
{
    const Scaled s(r);
    const double by = fraction * s.width();
    return s.back(s.lo - by, s.hi - by, true);
}

Range scaled(Range r, double anchor, double factor)
{
    const Scaled s(r, anchor);
    const double a = s.at(anchor);
    const Range out = s.back(a - (a - s.lo) * factor, a + (s.hi - a) * factor, false);
    const double narrowest = AxisTicks::minimumSpan(out.min, out.max);
    if (Scaled(out).width() >= Scaled(out).at(narrowest))
        return out;
    if (s.width() <= s.at(narrowest) * (1 + 1e-9))
        return r; // already as narrow as it goes
    const double half = s.at(narrowest) / 2;
    return s.back(a - half, a + half, true);
}

Range atLeastMinimum(Range r)
{
    const double narrowest = AxisTicks::minimumSpan(r.min, r.max);
    const Scaled s(r);
    const double half = s.at(narrowest) / 2;
    if (s.width() >= 2 * half)
        return r;
    const double middle = s.lo / 2 + s.hi / 2;
    return s.back(middle - half, middle + half, true);
}

bool showable(Range range)
{
    return std::isfinite(range.min) && std::isfinite(range.max) && range.min < range.max;
}

std::optional<PlotView> zoomedAbout(const PlotView &view, QPointF centre, double factor,
                                    Qt::Orientations axes)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return std::nullopt;
    return showableView(
        view,
        axes.testFlag(Qt::Horizontal) ? scaled(view.x, valueX(view, centre.x()), factor) : view.x,
        axes.testFlag(Qt::Vertical) ? scaled(view.y, valueY(view, centre.y()), factor) : view.y);
}

std::optional<PlotView> pannedBy(const PlotView &view, QPointF pixels, Qt::Orientations axes)
{
    // The area spans the plot's pixel centres: one pixel less than the plot.
    if (view.area.width() < 1 || view.area.height() < 1)
        return std::nullopt;
    return showableView(
        view,
        axes.testFlag(Qt::Horizontal) ? shifted(view.x, pixels.x() / view.area.width()) : view.x,
        axes.testFlag(Qt::Vertical) ? shifted(view.y, -pixels.y() / view.area.height()) : view.y);
}

std::optional<PlotView> boxed(const PlotView &view, const QRectF &box)
{
    const QRectF b = box.normalized();
    const QRectF pixels = view.area.adjusted(-0.5, -0.5, 0.5, 0.5);
    // Written so that a NaN corner refuses too.
    if (!(b.width() > 0 && b.height() > 0 && b.left() >= pixels.left()
          && b.right() <= pixels.right() && b.top() >= pixels.top()
          && b.bottom() <= pixels.bottom()))
        return std::nullopt;
    return showableView(view, atLeastMinimum({valueX(view, b.left()), valueX(view, b.right())}),
                        atLeastMinimum({valueY(view, b.bottom()), valueY(view, b.top())}));
}

} // namespace fpchart::ViewRange
