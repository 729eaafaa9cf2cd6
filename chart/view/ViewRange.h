// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/PlotView.h>
#include <fpchart/Range.h>

#include <QPointF>
#include <QRectF>

#include <optional>

/// The arithmetic of what a chart shows: where a value lies on the widget
/// and back, and the views that zooming, panning and box zooming lead to.
/// Pure functions of plain values. Ranges are worked at a power-of-two scale
/// (AxisTicks::scaleExponent), so that no span near ±DBL_MAX overflows and no
/// bit is lost among the subnormals, and never become narrower than
/// AxisTicks::minimumSpan(), a few ulps of their ends, where neighbouring
/// doubles could no longer be told apart.
namespace fpchart::ViewRange {

/// The widget x of \a x and the widget y of \a y in \a view, unrounded.
double pixelX(const PlotView &view, double x);
double pixelY(const PlotView &view, double y);
/// The value at widget x (y) \a pixel: the inverse of pixelX (pixelY).
double valueX(const PlotView &view, double pixel);
double valueY(const PlotView &view, double pixel);

/// \a range moved by \a fraction of its width towards lower values, kept
/// within the doubles and as wide as it was.
Range shifted(Range range, double fraction);
/// \a range scaled by \a factor (below 1 narrows it) about \a anchor, which
/// stays where it is; it stops at AxisTicks::minimumSpan() and at the
/// largest doubles.
Range scaled(Range range, double anchor, double factor);
/// \a range, or AxisTicks::minimumSpan() around its middle where it is
/// narrower.
Range atLeastMinimum(Range range);

/// Whether \a range can be shown: finite ends, the lower one first.
bool showable(Range range);

/// The view after scaling the ranges of \a axes (the bottom axis' x is
/// horizontal, the left axis' y vertical) by \a factor about the widget
/// point \a centre, whose values stay where they are; a range not scaled
/// stays exactly as it was. Nothing when \a factor is not a positive number
/// or the result cannot be shown.
std::optional<PlotView> zoomedAbout(const PlotView &view, QPointF centre, double factor,
                                    Qt::Orientations axes = Qt::Horizontal | Qt::Vertical);
/// The view after the data followed the mouse by \a pixels along \a axes:
/// right moves the x range down, and so does up the y range.
std::optional<PlotView> pannedBy(const PlotView &view, QPointF pixels,
                                 Qt::Orientations axes = Qt::Horizontal | Qt::Vertical);
/// The view showing exactly the values under the widget rectangle \a box;
/// nothing when the box has no width or no height, or reaches outside the
/// plot's pixels (the view's area grown by half a pixel each way).
std::optional<PlotView> boxed(const PlotView &view, const QRectF &box);

} // namespace fpchart::ViewRange
