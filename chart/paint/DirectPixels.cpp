// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/DirectPixels.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace fpchart {

DirectPixels directPixels(QPainter &painter, const QRectF &area, bool clippedBefore)
{
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image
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
    QRect safe = image->rect();
    if (!area.isNull())
        safe &= inside(area);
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
    // so do these writes, without detaching it.
    return {const_cast<uchar *>(image->constBits()), image->bytesPerLine(), safe};
}

} // namespace fpchart
