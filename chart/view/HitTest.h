// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "model/Points.h"

#include <fpchart/PlotView.h>
#include <fpchart/Range.h>

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <optional>

namespace fpchart {

struct ChartLayout;

/// A continuous map of one axis' values onto widget pixels, fixed by the
/// pixels of its range's two ends, so that mapping many values costs a
/// multiplication and an addition each.
struct PixelMap
{
    Range range;
    double p0 = 0; // the pixel of range.min
    double p1 = 0; // the pixel of range.max

    double operator()(double value) const;

    /// The maps of \a view's bottom and left axes.
    static PixelMap x(const PlotView &view);
    static PixelMap y(const PlotView &view);
};

/// The widget rectangle a series' point shows in: the plot's pixels, whole.
QRectF shownArea(const QRect &plot);

/// What lies under a widget position, for the mouse.
enum class Place {
    None,
    /// The plot, and with it the back wall: in 3-D its band above and to
    /// the right of the plot shows the same grid.
    Grid,
    /// The bottom axis: below the plot, across its columns or a label.
    BottomAxis,
    /// The left axis: left of the plot, along its rows or a label.
    LeftAxis,
};

/// Where \a pos lies in \a layout; None without a plot.
Place placeAt(const ChartLayout &layout, QPoint pos);

/// \a pos moved into \a plot, onto its nearest pixel.
QPoint intoPlot(const QRect &plot, QPoint pos);

/// A point of a series near a widget position, with its values as shown.
struct NearPoint
{
    std::size_t index = 0;
    double x = 0;
    double y = 0;
    double distance2 = 0; // squared pixels from the position
};

/// What the hit test looks for: the point nearest to \a pos among those
/// mapped inside \a shown and no farther than \a within squared pixels.
struct HitQuery
{
    PlotView view;
    QPointF pos;
    double radius = 0; // pixels; \a within is at most its square
    double within = 0;
    QRectF shown;
    /// Points looked at in one series, at most.
    std::size_t maxScan = std::size_t(1) << 20;
};

/// The point of \a points nearest to the query's position, as shown (raw
/// values times the multipliers). Where \a sortedX says X ascends, only the
/// points within the radius in X are looked at, found by binary search over
/// the array; otherwise the points from the first on.
std::optional<NearPoint> nearestPoint(const Points &points, bool sortedX, const HitQuery &query);

} // namespace fpchart
