// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/PixelCells.h"

#include "paint/DirectPixels.h"
#include "paint/TextCache.h"

#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace fpchart {

namespace {

/// std::round, without its call for the moderate values device coordinates
/// take: a line of dots rounds four of them a dot.
inline double roundHalfAway(double v)
{
    if (!(std::abs(v) < 0x1p52))
        return std::round(v);
    const auto t = static_cast<double>(static_cast<long long>(v)); // towards zero
    const double f = v - t; // exact
    return f >= 0.5 ? t + 1 : (f <= -0.5 ? t - 1 : t);
}

} // namespace

// The edges fill() snaps cells to, computed as QTransform::mapRect() computes
// them for a scaling transform; a whole scale and offset give them in
// integers.
PixelCells::Edges::Edges(double scale, double offset)
    : m_scale(scale), m_offset(offset),
      m_whole(scale >= 1 && scale == std::trunc(scale) && offset == std::trunc(offset)
              && std::abs(scale) < 0x1p20 && std::abs(offset) < 0x1p28),
      m_wholeScale(m_whole ? static_cast<int>(scale) : 0),
      m_wholeOffset(m_whole ? static_cast<int>(offset) : 0)
{
}

std::pair<int, int> PixelCells::Edges::span(int cell, int count) const
{
    if (m_whole) {
        const int first = m_wholeScale * cell + m_wholeOffset;
        return {first, first + m_wholeScale * count};
    }
    const double first = m_scale * cell + m_offset;
    const double last = first + m_scale * count;
    return {static_cast<int>(roundHalfAway(first)), static_cast<int>(roundHalfAway(last))};
}

PixelCells::PixelCells(QPainter &painter, TextCache *texts)
    : m_painter(painter), m_device(painter.deviceTransform()),
      m_snap(m_device.type() <= QTransform::TxScale),
      m_vector(painter.paintEngine() && painter.paintEngine()->type() != QPaintEngine::Raster),
      m_columns(m_device.m11(), m_device.dx()), m_rows(m_device.m22(), m_device.dy()),
      m_texts(texts)
{
    if (m_snap)
        m_logical = m_device.inverted(&m_snap);
    findDirectPixels();
}

void PixelCells::clipTo(const QRect &rect)
{
    m_painter.setClipRect(rect);
    findDirectPixels();
}

void PixelCells::findDirectPixels()
{
    // Straight into the image where the painter would only cover cells with
    // an opaque colour: a grid has thousands of dots and a 3-D wall hundreds
    // of runs, and a fillRect each costs far more than their pixels.
    m_direct = {};
    if (m_snap && !m_vector && m_device.m11() > 0 && m_device.m22() > 0)
        m_direct = directPixels(m_painter, QRectF(), m_painter.hasClipping());
}

void PixelCells::fill(const QRect &cells, const QBrush &brush) const
{
    if (cells.isEmpty())
        return;
    if (!m_snap) {
        m_painter.fillRect(cells, brush);
        return;
    }
    if (m_direct && brush.style() == Qt::SolidPattern && brush.color().alpha() == 255) {
        const auto [left, right] = m_columns.span(cells.left(), cells.width());
        const auto [top, bottom] = m_rows.span(cells.top(), cells.height());
        if (m_direct.holds(left, top, right, bottom)) {
            m_direct.fill(left, top, right, bottom, opaquePixel(brush.color().rgb()));
            return;
        }
    }
    const QRectF device = m_device.mapRect(QRectF(cells));
    const QRectF snapped(QPointF(std::round(device.left()), std::round(device.top())),
                         QPointF(std::round(device.right()), std::round(device.bottom())));
    m_painter.fillRect(m_logical.mapRect(snapped), brush);
}

void PixelCells::fillRising(const QRect &first, int count, const QBrush &brush) const
{
    if (count <= 0 || first.isEmpty())
        return;
    if (!m_vector && first.width() == 1 && m_columns.whole() && m_rows.whole()) {
        // A wall of columns filled row by row: the same cells, in the order
        // the image holds them. (With whole pixels a cell the edges come
        // out the same either way.)
        const int top = first.top() - (count - 1);
        for (int y = top; y <= first.bottom(); ++y) {
            const int from = std::max(0, first.top() - y);
            const int to = std::min(count - 1, first.bottom() - y);
            fill(QRect(QPoint(first.left() + from, y), QPoint(first.left() + to, y)), brush);
        }
        return;
    }
    if (!m_vector) {
        for (int k = 0; k < count; ++k)
            fill(first.translated(k, -k), brush);
        return;
    }
    // The staircase's edges run through the middle of its steps, which
    // keeps its area; the wall's outline lies over them.
    const double x0 = first.left();
    const double x1 = first.right() + 1;
    const double y0 = first.top();
    const double y1 = first.bottom() + 1;
    const double n = count;
    QPolygonF shape;
    if (first.width() == 1) { // columns
        shape << QPointF(x0, y0 + 0.5) << QPointF(x0 + n, y0 - n + 0.5)
              << QPointF(x0 + n, y1 - n + 0.5) << QPointF(x0, y1 + 0.5);
    } else { // rows
        shape << QPointF(x0 - 0.5, y1) << QPointF(x0 + n - 0.5, y1 - n)
              << QPointF(x1 + n - 0.5, y1 - n) << QPointF(x1 - 0.5, y1);
    }
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(brush);
    m_painter.drawPolygon(shape);
    m_painter.restore();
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
    const int stride = dotted ? 3 : 1;
    const int count = steps / stride + 1;
    if (m_vector)
        vectorCells(from, sx, sy, count, stride, color);
    else
        cells(from, sx, sy, count, stride, color);
}

void PixelCells::cells(QPoint from, int sx, int sy, int count, int stride,
                       const QColor &color) const
{
    if (!m_direct || color.alpha() != 255) {
        for (int k = 0; k < count; ++k)
            fill(QRect(from + QPoint(sx, sy) * (k * stride), QSize(1, 1)), color);
        return;
    }
    const quint32 pixel = opaquePixel(color.rgb());
    const QPoint last = from + QPoint(sx, sy) * ((count - 1) * stride);
    if (m_columns.whole() && m_rows.whole()) {
        // Whole device pixels a cell, all of them inside: one step through
        // the image from cell to cell.
        const QRect all = QRect(from, last).normalized();
        const auto [left, right] = m_columns.span(all.left(), all.width());
        const auto [top, bottom] = m_rows.span(all.top(), all.height());
        if (m_direct.holds(left, top, right, bottom)) {
            const int width = m_columns.wholeScale();
            const int height = m_rows.wholeScale();
            const qsizetype bpl = m_direct.bytesPerLine;
            uchar *at = m_direct.bits + qsizetype(m_rows.span(from.y(), 1).first) * bpl
                + qsizetype(m_columns.span(from.x(), 1).first) * 4;
            const qsizetype step = qsizetype(stride) * (sx * width * 4 + sy * height * bpl);
            for (int k = 0; k < count; ++k, at += step) {
                uchar *row = at;
                for (int y = 0; y < height; ++y, row += bpl) {
                    auto *pixels = reinterpret_cast<quint32 *>(row);
                    for (int x = 0; x < width; ++x)
                        pixels[x] = pixel;
                }
            }
            return;
        }
    }
    // Along an axis one of the two stays the same for every cell.
    auto [top, bottom] = m_rows.span(from.y(), 1);
    auto [left, right] = m_columns.span(from.x(), 1);
    for (int k = 0; k < count; ++k) {
        const int step = k * stride;
        if (sx != 0)
            std::tie(left, right) = m_columns.span(from.x() + step * sx, 1);
        if (sy != 0)
            std::tie(top, bottom) = m_rows.span(from.y() + step * sy, 1);
        if (m_direct.holds(left, top, right, bottom))
            m_direct.fill(left, top, right, bottom, pixel);
        else
            fill(QRect(from.x() + step * sx, from.y() + step * sy, 1, 1), color);
    }
}

void PixelCells::vectorCells(QPoint from, int sx, int sy, int count, int stride,
                             const QColor &color) const
{
    if (count == 1) {
        fill(QRect(from, from), color);
        return;
    }
    // From the near edge of the first cell to the far edge of the last,
    // through their centres; along a diagonal a cell's share of the line is
    // as long as the cell is wide.
    const bool diagonal = sx != 0 && sy != 0;
    const double length = diagonal ? std::sqrt(2.0) : 1.0;
    const QPointF unit = QPointF(sx, sy) / length;
    const QPointF first = QPointF(from) + QPointF(0.5, 0.5);
    const QPointF last = first + QPointF(sx, sy) * double((count - 1) * stride);
    QPen pen(color, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (stride > 1)
        pen.setDashPattern({1.0, stride * length - 1.0});
    m_painter.save();
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawLine(QLineF(first - unit * 0.5, last + unit * 0.5));
    m_painter.restore();
}

void PixelCells::outline(const QRect &rect, const QColor &color) const
{
    line(rect.topLeft(), rect.topRight(), color);
    line(rect.topRight(), rect.bottomRight(), color);
    line(rect.bottomLeft(), rect.bottomRight(), color);
    line(rect.topLeft(), rect.bottomLeft(), color);
}

void PixelCells::text(const QRect &box, int flags, const QString &text) const
{
    if (m_texts && m_direct)
        m_texts->draw(m_painter, m_direct, m_device, box, flags, text);
    else
        m_painter.drawText(box, flags, text);
}

} // namespace fpchart
