// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "view/HitTest.h"

#include "layout/AxisTicks.h"
#include "layout/ChartLayout.h"
#include "view/ViewRange.h"

#include <algorithm>
#include <cmath>

namespace fpchart {

// Tells which part of a chart a position is on, and which sample point lies nearest to it.
// PixelMap holds the pixel positions of a range's two ends, so mapping a value is one
// interpolation between them. nearestPoint() lets visitPoints() supply the X and Y accessors and
// runs nearest() on them, which narrows the points by binary search where X is sorted and then
// scans what is left.
double PixelMap::operator()(double value) const
{
    return p0 + AxisTicks::fraction(value, range.min, range.max) * (p1 - p0);
}

PixelMap PixelMap::x(const PlotView &view)
{
    return {view.x, ViewRange::pixelX(view, view.x.min), ViewRange::pixelX(view, view.x.max)};
}

PixelMap PixelMap::y(const PlotView &view)
{
    return {view.y, ViewRange::pixelY(view, view.y.min), ViewRange::pixelY(view, view.y.max)};
}

QRectF shownArea(const QRect &plot)
{
    return QRectF(plot).adjusted(-0.5, -0.5, 0.5, 0.5);
}

Place placeAt(const ChartLayout &l, QPoint pos)
{
    if (l.plot.isNull())
        return Place::None;
    // Tested before the axes, so a position in the back area counts as grid even where it also
    // lies in an axis strip.
    if (l.plot.contains(pos) || l.back.contains(pos))
        return Place::Grid;
    const auto onLabel = [pos](const ChartLayout::Axis &axis) {
        return std::any_of(
            axis.labels.begin(), axis.labels.end(),
            [pos](const ChartLayout::Label &label) { return label.box.contains(pos); });
    };
    // A label may stick out past the plot's side, so its box counts as well as the strip below the
    // plot. Where both axes would match, the bottom one wins.
    if (pos.y() > l.plot.bottom() && pos.y() <= l.inner.bottom()
        && ((pos.x() >= l.plot.left() && pos.x() <= l.plot.right()) || onLabel(l.x)))
        return Place::BottomAxis;
    if (pos.x() < l.plot.left() && pos.x() >= l.inner.left()
        && ((pos.y() >= l.plot.top() && pos.y() <= l.plot.bottom()) || onLabel(l.y)))
        return Place::LeftAxis;
    return Place::None;
}

// The plot must not be empty, as std::clamp() needs its lower bound not to exceed the upper.
QPoint intoPlot(const QRect &plot, QPoint pos)
{
    return {std::clamp(pos.x(), plot.left(), plot.right()),
            std::clamp(pos.y(), plot.top(), plot.bottom())};
}

namespace {

/// First index in [lo, hi) whose value fails \a pred, which holds for a
/// prefix.
template<typename XS, typename Pred>
std::size_t partitionPoint(const XS &x, std::size_t lo, std::size_t hi, Pred pred)
{
    // The answer stays within [lo, lo + count]. With five values, step is 2; if the third passes,
    // lo becomes 3 and count 2. When all pass, the result is hi.
    std::size_t count = hi - lo;
    while (count > 0) {
        const std::size_t step = count / 2;
        if (pred(x[lo + step])) {
            lo += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return lo;
}

template<typename XS, typename YS>
std::optional<NearPoint> nearest(const Points &points, const XS &xs, const YS &ys, bool sortedX,
                                 const HitQuery &q)
{
    const double mx = points.xMultiplier;
    const double my = points.yMultiplier;
    std::size_t first = 0;
    std::size_t last = points.count;
    // A negative multiplier would reverse the order and break the searches' prefix rule, so such
    // points are scanned from the start.
    if (sortedX && mx > 0) {
        // Only points within the radius in X can be near.
        const double x0 = ViewRange::valueX(q.view, q.pos.x() - q.radius);
        const double x1 = ViewRange::valueX(q.view, q.pos.x() + q.radius);
        const double lo = std::min(x0, x1);
        const double hi = std::max(x0, x1);
        first = partitionPoint(xs, 0, last, [mx, lo](double v) { return v * mx < lo; });
        // With <= a point exactly on the upper limit stays in, since last is exclusive.
        last = partitionPoint(xs, 0, last, [mx, hi](double v) { return v * mx <= hi; });
    }
    // Caps the work of one query; points beyond the cap are not looked at, even if nearer.
    last = std::min(last, first + q.maxScan);

    const PixelMap xMap = PixelMap::x(q.view);
    const PixelMap yMap = PixelMap::y(q.view);
    std::optional<NearPoint> best;
    // Compared with squared distances, so a reach of 5 pixels is 25 here.
    double bestDistance = q.within;
    for (std::size_t i = first; i < last; ++i) {
        const double x = xs[i] * mx;
        const double y = ys[i] * my;
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const QPointF at(xMap(x), yMap(y));
        if (!q.shown.contains(at))
            continue;
        const double dx = at.x() - q.pos.x();
        const double dy = at.y() - q.pos.y();
        const double distance = dx * dx + dy * dy;
        // A point exactly at the limit counts, and of equally near points the later one wins.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = NearPoint {i, x, y, distance};
        }
    }
    return best;
}

} // namespace

std::optional<NearPoint> nearestPoint(const Points &points, bool sortedX, const HitQuery &q)
{
    return visitPoints(points,
                       [&](auto xs, auto ys) { return nearest(points, xs, ys, sortedX, q); });
}

} // namespace fpchart
