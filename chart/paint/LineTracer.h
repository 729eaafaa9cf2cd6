// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "model/Points.h"
#include "paint/ClippedPolyline.h"
#include "paint/LineMapping.h"

#include <QPen>
#include <QRgb>

#include <cstddef>
#include <utility>

class QPainter;
class QRectF;

namespace fpchart {

class RowMap;
class RunSink;

/// Walks a series' points and hands them on as the line is drawn: stretch by
/// stretch between the breaks (points with a non-finite y), each split where
/// the segments change colour. Visible points of a dense line are reduced
/// per device column, to four polyline points each or, given a sink, to one
/// vertical run of pixels each. \a XS and \a YS read the values (see
/// visitPoints()).
template<typename XS, typename YS> class LineTracer
{
public:
    /// \a expected polyline points are reserved room for.
    LineTracer(QPainter &painter, const Points &points, XS xs, YS ys, const LineMapping &map,
               const QRectF &safe, std::size_t expected);

    /// Visible points are [lb, ub); they are reduced per device column when
    /// \a reduce, the device columns running from \a firstColumn to
    /// \a lastColumn.
    void setReduction(bool reduce, std::size_t lb, std::size_t ub, long long firstColumn,
                      long long lastColumn);

    /// Reduced columns become vertical runs of \a rows into \a sink, instead
    /// of four points each of the polyline.
    void setRuns(RunSink *sink, const RowMap *rows);

    /// Lets the polyline be drawn in pieces (see ClippedPolyline::setCuts()).
    void setCuts(double reachX, double reachY) { m_line.setCuts(reachX, reachY); }

    /// Draws the points [first, last] in \a pen, its colour changed where
    /// points have their own.
    void trace(std::size_t first, std::size_t last, const QPen &pen);

private:
    /// Draws the stretch [s, e] of finite points in colour \a rgb.
    void traceStretch(std::size_t s, std::size_t e, QPen &pen, QRgb rgb);
    /// Adds the visible points [p, q) reduced per device column.
    void reduceColumns(std::size_t p, std::size_t q);
    /// Adds one column's points [i, j) to the polyline as first,
    /// lowest/highest, last.
    void addColumnPoints(std::size_t i, std::size_t j);
    /// Adds column \a col's points [i, j) as a run of rows.
    void addColumnRun(long long col, std::size_t i, std::size_t j);
    /// Hands the open run, if any, to the sink.
    void closeRun();

    QPainter &m_painter;
    const Points &m_pts;
    XS m_xs;
    YS m_ys;
    const LineMapping &m_map;
    ClippedPolyline m_line;
    RunSink *m_sink = nullptr;
    const RowMap *m_rows = nullptr;
    // The points around those being drawn whose y are all finite.
    std::pair<std::size_t, std::size_t> m_finite {0, 0};
    // The column whose run is still open to its right-hand neighbour's share.
    bool m_open = false;
    long long m_col = 0;
    int m_top = 0;
    int m_bottom = 0;
    std::size_t m_exit = 0; // its last point
    bool m_reduce = false;
    std::size_t m_lb = 0;
    std::size_t m_ub = 0;
    long long m_firstColumn = 0;
    long long m_lastColumn = 0;
};

extern template class LineTracer<ArrayX, ArrayY<double>>;
extern template class LineTracer<EvenlySpacedX, ArrayY<double>>;
extern template class LineTracer<EvenlySpacedX, ArrayY<float>>;

} // namespace fpchart
