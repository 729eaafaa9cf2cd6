// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/LinePainter.h"

#include "paint/ColumnEdges.h"
#include "paint/ColumnRuns.h"
#include "paint/LineMapping.h"
#include "paint/LineTracer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace fpchart {

namespace {

bool finite(double v)
{
    return std::isfinite(v);
}

/// Whether there is a line to draw: two points or more, a pen, an area and
/// ranges that map.
bool drawable(const PlotView &view, const Points &points, const QPen &pen)
{
    const QRectF &area = view.area;
    if (points.count < 2 || pen.style() == Qt::NoPen || !(area.width() > 0 && area.height() > 0))
        return false;
    return finite(view.x.min) && finite(view.x.max) && finite(view.y.min) && finite(view.y.max)
        && finite(points.xMultiplier) && finite(points.yMultiplier) && view.x.max > view.x.min
        && view.y.max > view.y.min && finite(area.left()) && finite(area.top())
        && finite(area.width()) && finite(area.height());
}

/// The device pixel columns of \a drawn, first to last.
struct Columns
{
    long long first = 0;
    long long last = 0;
    std::size_t count() const { return static_cast<std::size_t>(last - first + 1); }
};

Columns deviceColumns(const LineMapping &map, const QRectF &drawn)
{
    LD left = map.sx * LD(drawn.left()) + map.tx;
    LD right = map.sx * (LD(drawn.left()) + LD(drawn.width())) + map.tx;
    if (left > right)
        std::swap(left, right);
    const auto first = static_cast<long long>(ld::floor(left));
    return {first, std::max(first, static_cast<long long>(ld::ceil(right)) - 1)};
}

/// The points to visit: [first, last] are drawn, [lb, ub) fall inside the
/// drawn rectangle's x range. Only ascending points can be searched; the
/// others are all visited.
struct Visible
{
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t lb = 0;
    std::size_t ub = 0;
    bool searchable = false;
};

template<typename XS>
Visible visiblePoints(const Points &points, const XS &x, const LineMapping &map,
                      const QRectF &drawn)
{
    const std::size_t n = points.count;
    Visible v {0, n - 1, 0, n, points.ascending && map.ax != 0};
    if (!v.searchable)
        return v;
    LD lo = (LD(drawn.left()) - map.bx) / map.ax;
    LD hi = (LD(drawn.left()) + LD(drawn.width()) - map.bx) / map.ax;
    if (lo > hi)
        std::swap(lo, hi);
    v.lb = partitionPoint(x, 0, n, [lo](double a) { return LD(a) < lo; });
    v.ub = partitionPoint(x, 0, n, [hi](double a) { return !(hi < LD(a)); });
    // One point beyond each end, so the line runs on to the plot's edge.
    v.first = v.lb > 0 ? v.lb - 1 : 0;
    v.last = v.ub < n ? v.ub : n - 1;
    return v;
}

/// How the line is drawn: reduced per column when dense, and as runs of
/// pixels when the device is a raster one and the line one device pixel
/// wide; wider or patterned lines, and vector devices, keep the reduced
/// polyline. A wide solid one on a raster device is drawn in pieces, whose
/// caps reach \a reachX and \a reachY (logical units) past their ends at
/// most (see ClippedPolyline::setCuts()); both are 0 when the line stays
/// whole.
struct Strategy
{
    bool dense = false;
    bool runs = false;
    double reachX = 0;
    double reachY = 0;
    std::size_t expected = 0; // polyline points to reserve room for
};

Strategy strategyFor(QPainter &painter, const Visible &visible, const Columns &columns,
                     const LineMapping &map, const QPen &pen, const QTransform &t)
{
    Strategy s;
    s.dense = visible.ub - visible.lb > columns.count();
    const bool axisAligned = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    const bool raster
        = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    s.runs = s.dense && visible.searchable && axisAligned && onePixelWide(pen, t) && raster
        && std::isfinite(map.sy * map.ayd) && std::isfinite(map.sy * map.byd + map.ty);
    // Pieces overlap where they are cut: only an opaque colour put over the
    // pixels looks the same there, and a dash pattern would restart.
    if (s.dense && !s.runs && axisAligned && raster && pen.style() == Qt::SolidLine
        && pen.brush().isOpaque() && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
        // Half the width, in device pixels, and one more to spare.
        const double half = std::max(pen.widthF(), 1.0) / 2;
        s.reachX = ((pen.isCosmetic() ? half : half * t.m11()) + 1) / t.m11();
        s.reachY = ((pen.isCosmetic() ? half : half * t.m22()) + 1) / t.m22();
    }
    // Runs leave the polyline only the lines in and out and across gaps.
    s.expected = s.runs ? 8 : s.dense ? 4 * columns.count() + 8 : visible.last - visible.first + 2;
    return s;
}

} // namespace

void paintLine(QPainter &painter, const PlotView &view, const Points &points, const QPen &pen,
               Rasterise rasterise)
{
    if (!drawable(view, points, pen))
        return;
    const QTransform t = painter.deviceTransform();
    const LineMapping map = lineMapping(view, points, t);
    // Values map into the area; half a pixel more keeps a line along its
    // edge at full width. What lies in there is drawn.
    const QRectF drawn = view.area.adjusted(-0.5, -0.5, 0.5, 0.5);
    const Columns columns = deviceColumns(map, drawn);
    const double margin = std::max(1.0, pen.widthF()) + 2;
    const QRectF safe = drawn.adjusted(-margin, -margin, margin, margin);

    const bool clippedBefore = painter.hasClipping();
    painter.save();
    try {
        painter.setClipRect(drawn, Qt::IntersectClip);
        painter.setBrush(Qt::NoBrush);
        visitPoints(points, [&](auto xs, auto ys) {
            const Visible visible = visiblePoints(points, xs, map, drawn);
            const Strategy how = strategyFor(painter, visible, columns, map, pen, t);
            // A dense line is reduced per pixel column, which changes the
            // edge pixels of an antialiased line; drawn aliased it is exact.
            painter.setRenderHint(QPainter::Antialiasing, !how.dense);
            LineTracer tracer(painter, points, xs, ys, map, safe, how.expected);
            tracer.setReduction(how.dense && visible.searchable, visible.lb, visible.ub,
                                columns.first, columns.last);
            const QRectF drawnDevice = t.mapRect(drawn);
            const RowMap rows(map, drawnDevice.top(), drawnDevice.bottom());
            RunSink sink(painter, map,
                         how.runs && rasterise == Rasterise::Direct
                             ? directTarget(painter, pen, drawnDevice, clippedBefore)
                             : RunSink::Direct {});
            if (how.runs)
                tracer.setRuns(&sink, &rows);
            tracer.setCuts(how.reachX, how.reachY);
            tracer.trace(visible.first, visible.last, pen);
        });
    } catch (const std::exception &e) {
        qWarning("paintLine: the line is not drawn: %s", e.what());
    }
    painter.restore();
}

} // namespace fpchart
