// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/ColumnRuns.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

namespace fpchart {

// Splits the run so that no pixel is covered twice: with safe rows 10 to 50, a run over rows 5 to
// 60 writes 10 to 50 directly and queues 5 to 9 and 51 to 60 for end().
void RunSink::addClipped(long long column, int top, int bottom)
{
    const QRect &safe = m_direct.safe;
    if (m_direct.bits && column >= safe.left() && column <= safe.right()) {
        const int t = std::max(top, safe.top());
        const int b = std::min(bottom, safe.bottom());
        if (t <= b) {
            write(static_cast<int>(column), t, b);
            if (top < t)
                rect(column, top, t - 1);
            if (b < bottom)
                rect(column, b + 1, bottom);
            return;
        }
    }
    rect(column, top, bottom);
}

void RunSink::end()
{
    if (m_rects.empty())
        return;
    // A pen would add an outline around each rectangle. It is put back afterwards, while the brush
    // is left at NoBrush.
    const QPen pen = m_painter.pen();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(QColor::fromRgba(m_rgb));
    m_painter.drawRects(m_rects.data(), static_cast<int>(m_rects.size()));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setPen(pen);
    m_rects.clear();
}

bool onePixelWide(const QPen &pen, const QTransform &t)
{
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern)
        return false;
    // A cosmetic pen's width is already in device pixels. Otherwise a width of 0.5 at scale 2
    // still passes, and 1 does not.
    const double scale = pen.isCosmetic() ? 1.0 : std::max(std::abs(t.m11()), std::abs(t.m22()));
    return pen.widthF() * scale <= 1;
}

RunSink::Direct directTarget(QPainter &painter, const QPen &pen, const QRectF &drawnDevice,
                             bool clippedBefore)
{
    // Direct writes replace pixels, so a translucent colour has to go through QPainter to be
    // blended.
    if (pen.color().alpha() != 255)
        return {};
    return directPixels(painter, drawnDevice, clippedBefore);
}

} // namespace fpchart
