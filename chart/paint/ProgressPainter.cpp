// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/ProgressPainter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace fpchart {

// Overlays a plot with an optional progress bar and its figure, then any messages, all clipped to
// the plot. The bar's height and the figure's place both follow the metrics of the status font. An
// empty plot, or a status with neither progress nor messages, returns before the painter is
// touched; otherwise save() and restore() give the caller back its clip, hint, font and pen.
void paintFileStatus(QPainter &painter, const QRect &plot, const FileStatus &status)
{
    if (plot.isEmpty() || (!status.progress && status.messages.isEmpty()))
        return;
    painter.save();
    painter.setClipRect(plot);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(status.font);
    const QFontMetrics metrics(status.font);
    if (status.progress) {
        const double fraction = std::clamp(*status.progress, 0.0, 1.0);
        // Whole pixels, so that the bar is crisp at any scale.
        const int height = std::max(3, metrics.height() / 4);
        const QRect track(plot.left(), plot.bottom() - height + 1, plot.width(), height);
        QColor faint = status.bar;
        faint.setAlpha(60);
        painter.fillRect(track, faint);
        const int done = static_cast<int>(std::lround(fraction * track.width()));
        painter.fillRect(QRect(track.left(), track.top(), done, height), status.bar);
        // Cut off, not rounded: 0.999 shows 99 %, although on a track 200 wide the bar, which is
        // rounded, already fills all 200 pixels.
        const QString figure = QStringLiteral("%1 %").arg(static_cast<int>(fraction * 100));
        const int width = metrics.horizontalAdvance(figure);
        const int x = std::clamp(track.left() + done - width / 2, plot.left() + 2,
                                 plot.right() - width - 2);
        painter.setPen(status.text);
        painter.drawText(QPoint(x, track.top() - metrics.descent() - 2), figure);
    }
    if (!status.messages.isEmpty()) {
        painter.setPen(status.text);
        painter.drawText(plot.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         status.messages.join(QLatin1Char('\n')));
    }
    painter.restore();
}

} // namespace fpchart
