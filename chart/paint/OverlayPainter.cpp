// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/OverlayPainter.h"

#include <QPainter>
#include <QPen>

namespace fpchart {

namespace {

QPen hairline(const QColor &color)
{
    QPen pen(color, 1);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

void paintOverlay(QPainter &painter, const Overlay &overlay)
{
    painter.save();
    painter.setClipping(false);
    if (overlay.band) {
        QColor fill = overlay.highlight;
        fill.setAlpha(48);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(*overlay.band, fill);
        painter.setPen(hairline(overlay.highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(overlay.band->adjusted(0, 0, -1, -1));
    }
    if (overlay.marker) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(overlay.markerColor, 2));
        painter.setBrush(overlay.markerFill);
        painter.drawEllipse(*overlay.marker, 4.0, 4.0);
    }
    if (overlay.focusFrame) {
        // A frame of the highlight colour just inside the bevel; the style's
        // own focus rectangle may tint the whole panel.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(hairline(overlay.highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*overlay.focusFrame);
    }
    painter.restore();
}

} // namespace fpchart
