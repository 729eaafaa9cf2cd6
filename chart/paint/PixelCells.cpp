// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/PixelCells.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fpchart {

PixelCells::PixelCells(QPainter &painter)
    : m_painter(painter), m_device(painter.deviceTransform()),
      m_snap(m_device.type() <= QTransform::TxScale)
{
    if (m_snap)
        m_logical = m_device.inverted(&m_snap);
}

void PixelCells::fill(const QRect &cells, const QBrush &brush) const
{
    if (cells.isEmpty())
        return;
    if (!m_snap) {
        m_painter.fillRect(cells, brush);
        return;
    }
    const QRectF device = m_device.mapRect(QRectF(cells));
    const QRectF snapped(QPointF(std::round(device.left()), std::round(device.top())),
                         QPointF(std::round(device.right()), std::round(device.bottom())));
    m_painter.fillRect(m_logical.mapRect(snapped), brush);
}

void PixelCells::line(QPoint from, QPoint to, const QColor &color, bool dotted) const
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    if (!dotted && (dx == 0 || dy == 0)) {
        fill(QRect(from, to).normalized(), color);
        return;
    }
    for (int i = 0; i <= steps; i += dotted ? 3 : 1)
        fill(QRect(from.x() + i * sx, from.y() + i * sy, 1, 1), color);
}

void PixelCells::outline(const QRect &rect, const QColor &color) const
{
    line(rect.topLeft(), rect.topRight(), color);
    line(rect.topRight(), rect.bottomRight(), color);
    line(rect.bottomLeft(), rect.bottomRight(), color);
    line(rect.topLeft(), rect.bottomLeft(), color);
}

} // namespace fpchart
