// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "paint/LineMapping.h"

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <vector>

class QPainter;

namespace fpchart {

/// Collects polyline points, given as raw values, cuts the line where it
/// leaves a rectangle a little larger than the plot, and hands each visible
/// stretch to the painter. Far-away and huge coordinates never reach QPainter.
class ClippedPolyline
{
public:
    /// \a expected points are reserved room for, up to a bound.
    ClippedPolyline(QPainter &painter, const LineMapping &map, const QRectF &safe,
                    std::size_t expected);

    void add(double x, double y);

    /// Cuts the line into pieces of a few columns' points each. Qt strokes a
    /// wide line as one outline, and the cost of filling it grows with the
    /// edges that every row crosses: a dense line of tall columns takes it
    /// hundreds of milliseconds, its pieces a few. A cut is made only inside
    /// a segment that is exactly vertical or horizontal and long enough for
    /// the caps at the cut to stay within it, so the pieces cover exactly
    /// the pixels the whole line covers; \a reachX and \a reachY are how far
    /// the pen's caps reach past a line's end, in logical units. Only for an
    /// opaque line drawn aliased, where pixels covered twice look the same.
    void setCuts(double reachX, double reachY)
    {
        m_reachX = reachX;
        m_reachY = reachY;
    }

    /// Ends the current line: the next point starts a new one.
    void finish()
    {
        flush();
        m_hasPrevious = false;
    }

private:
    /// The segment from the previous point to (x, y), one end of it outside.
    void clipped(double x, double y, bool in);

    void push(QPointF p)
    {
        if (!m_points.empty() && m_points.back() == p)
            return;
        if (m_points.size() >= kPiece && m_reachX > 0)
            cutBefore(p);
        m_points.push_back(p);
    }

    /// Ends the piece in the middle of the segment to \a p, if it may be cut.
    void cutBefore(QPointF p);

    // Points a piece holds before it is cut where it can be.
    static constexpr std::size_t kPiece = 16;

    void flush();

    QPainter &m_painter;
    const LineMapping &m_map;
    double m_left, m_top, m_right, m_bottom;
    std::vector<QPointF> m_points;
    bool m_hasPrevious = false;
    bool m_previousIn = false;
    double m_x = 0;
    double m_y = 0;
    double m_px = 0; // the previous point mapped in double
    double m_py = 0;
    double m_reachX = 0; // see setCuts()
    double m_reachY = 0;
};

} // namespace fpchart
