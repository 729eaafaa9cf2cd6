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
        m_points.push_back(p);
    }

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
};

} // namespace fpchart
