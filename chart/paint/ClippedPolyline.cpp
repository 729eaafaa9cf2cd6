// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/ClippedPolyline.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace fpchart {

namespace {

// Liang-Barsky: narrows [t0, t1] to where p * t <= q.
bool clip(LD p, LD q, LD &t0, LD &t1)
{
    if (p == 0)
        return q >= 0;
    const LD t = q / p;
    if (p < 0) {
        if (t > t1)
            return false;
        t0 = std::max(t0, t);
    } else {
        if (t < t0)
            return false;
        t1 = std::min(t1, t);
    }
    return true;
}

QPointF point(LD x, LD y)
{
    return {static_cast<double>(x), static_cast<double>(y)};
}

} // namespace

ClippedPolyline::ClippedPolyline(QPainter &painter, const LineMapping &map, const QRectF &safe,
                                 std::size_t expected)
    : m_painter(painter), m_map(map), m_left(safe.left()), m_top(safe.top()), m_right(safe.right()),
      m_bottom(safe.bottom())
{
    // The vector grows past this if it must; a huge plot should not make
    // every draw allocate for its worst case.
    m_points.reserve(std::min<std::size_t>(expected, 1 << 16));
}

void ClippedPolyline::add(double x, double y)
{
    // Mapped in double first; anything that overflows or falls outside
    // goes the long way. NaN is never inside.
    double px = m_map.axd * x + m_map.bxd;
    double py = m_map.ayd * y + m_map.byd;
    if (!std::isfinite(px) || !std::isfinite(py)) {
        // A factor beyond the doubles (a range of subnormals) says nothing
        // of where the point lies: map it the long way to tell, so that the
        // line stays one polyline.
        px = static_cast<double>(m_map.px(x));
        py = static_cast<double>(m_map.py(y));
    }
    const bool in = px >= m_left && px <= m_right && py >= m_top && py <= m_bottom;
    // With both ends beyond one edge, none of the segment shows: the common
    // case where most points lie outside the plot, settled without the wide
    // type, whose arithmetic is slow where it is done in software. An end
    // that only the wide type would put inside lies on that edge, and would
    // add a sliver along it, outside what is drawn.
    const bool beyondOneEdge = (px < m_left && m_px < m_left) || (px > m_right && m_px > m_right)
        || (py < m_top && m_py < m_top) || (py > m_bottom && m_py > m_bottom);
    if (in && (m_previousIn || !m_hasPrevious))
        push(QPointF(px, py));
    else if (m_hasPrevious && !beyondOneEdge)
        clipped(x, y, in);
    m_hasPrevious = true;
    m_previousIn = in;
    m_x = x;
    m_y = y;
    m_px = px;
    m_py = py;
}

void ClippedPolyline::clipped(double x, double y, bool in)
{
    const LD x0 = m_map.px(m_x);
    const LD y0 = m_map.py(m_y);
    const LD dx = m_map.px(x) - x0;
    const LD dy = m_map.py(y) - y0;
    LD t0 = 0;
    LD t1 = 1;
    if (!(clip(-dx, x0 - m_left, t0, t1) && clip(dx, m_right - x0, t0, t1)
          && clip(-dy, y0 - m_top, t0, t1) && clip(dy, m_bottom - y0, t0, t1)))
        return;
    if (!m_previousIn) {
        flush();
        push(point(x0 + t0 * dx, y0 + t0 * dy));
    }
    if (in) {
        push(point(x0 + dx, y0 + dy));
    } else {
        push(point(x0 + t1 * dx, y0 + t1 * dy));
        flush();
    }
}

void ClippedPolyline::cutBefore(QPointF p)
{
    // The middle shares the segment's constant coordinate exactly, so both
    // halves run along the same line as the whole segment.
    const QPointF a = m_points.back();
    QPointF middle;
    if (a.x() == p.x() && std::abs(p.y() - a.y()) >= 2 * m_reachY)
        middle = QPointF(a.x(), (a.y() + p.y()) / 2);
    else if (a.y() == p.y() && std::abs(p.x() - a.x()) >= 2 * m_reachX)
        middle = QPointF((a.x() + p.x()) / 2, a.y());
    else
        return;
    m_points.push_back(middle);
    flush();
    m_points.push_back(middle);
}

void ClippedPolyline::flush()
{
    if (m_points.size() >= 2)
        m_painter.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
    m_points.clear();
}

} // namespace fpchart
