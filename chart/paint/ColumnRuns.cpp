// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/ColumnRuns.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

namespace fpchart {

void RunSink::end()
{
    if (m_rects.empty())
        return;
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
    const double scale = pen.isCosmetic() ? 1.0 : std::max(std::abs(t.m11()), std::abs(t.m22()));
    return pen.widthF() * scale <= 1;
}

RunSink::Direct directTarget(QPainter &painter, const QPen &pen, const QRectF &drawnDevice,
                             bool clippedBefore)
{
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image || pen.color().alpha() != 255
        || painter.opacity() != 1
        || (painter.compositionMode() != QPainter::CompositionMode_SourceOver
            && painter.compositionMode() != QPainter::CompositionMode_Source))
        return {};
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return {};

    // Whole pixels strictly inside a device rectangle: in whatever way the
    // clip rounds its edges, these are within it.
    auto inside = [](const QRectF &r) {
        const int left = static_cast<int>(std::clamp(std::floor(r.left()), -1e9, 1e9)) + 1;
        const int top = static_cast<int>(std::clamp(std::floor(r.top()), -1e9, 1e9)) + 1;
        const int right = static_cast<int>(std::clamp(std::ceil(r.right()), -1e9, 1e9)) - 2;
        const int bottom = static_cast<int>(std::clamp(std::ceil(r.bottom()), -1e9, 1e9)) - 2;
        return QRect(QPoint(left, top), QPoint(right, bottom));
    };
    // A clip set before the plot's must be a rectangle, or nothing is
    // written directly.
    QRect safe = inside(drawnDevice) & image->rect();
    if (clippedBefore) {
        if (painter.clipRegion().rectCount() != 1)
            return {};
        safe &= inside(painter.deviceTransform().mapRect(painter.clipBoundingRect()));
    }
    // A widget's painter paints only the region being updated.
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return {};
        safe &= system.boundingRect();
    }
    if (safe.isEmpty())
        return {};
    // The raster engine writes into the image's own buffer, shared or not;
    // so do the runs, without detaching it.
    return {const_cast<uchar *>(image->constBits()), image->bytesPerLine(), safe};
}

} // namespace fpchart
