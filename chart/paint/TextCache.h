// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "paint/DirectPixels.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

class QTransform;

namespace fpchart {

/// Texts as the screen showed them, each drawn on a plain ground: a text
/// that comes again in the same font and colours, on the same ground, at the
/// same fraction of a device pixel, is put back from its pixels instead of
/// being shaped and drawn anew. Labels come and go as the view moves, and
/// most of them have been seen before. A text is kept the second time it is
/// drawn, so that a chart's first frame, where all are new, costs no more.
///
/// A text is kept only where its pixels can be known in full: its ink, found
/// from the font's metrics with a margin, lies on one plain colour inside the
/// painter's clip, and drawing it changed nothing around that. It is put back
/// only onto the same plain colour, inside the clip again. Text drawn a whole
/// number of device pixels away gives the same pixels only when every
/// position on the way is exact, so the cache serves scales that are
/// multiples of 1/64 (1, 1.25, 1.5, 2 ...), and one painter's pixels only:
/// what it keeps must never go to a device whose text rendering differs.
class TextCache
{
public:
    /// Draws \a text in \a box as QPainter::drawText(box, flags, text) does,
    /// with the painter's pen and font. \a direct is what of the painter's
    /// image may be read and written directly under its current clip, and
    /// \a device its device transform.
    void draw(QPainter &painter, const DirectPixels &direct, const QTransform &device,
              const QRect &box, int flags, const QString &text);

    void clear();

private:
    struct Key
    {
        QString text;
        int flags = 0;
        QSize size;
        QRgb ink = 0;
        double fractionX = 0;
        double fractionY = 0;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept;

    struct Kept
    {
        QRect area; // device pixels, from the box's first device pixel
        quint32 ground = 0;
        QImage pixels; // of area, as drawn; null where the text cannot be kept
        bool seenOnce = false; // drawn once, not tried yet
    };

    /// Forgets everything when the painter's font, hints or scale differ
    /// from those the texts were drawn with.
    void follow(const QPainter &painter, const QTransform &device);
    /// Draws a text not kept yet, and keeps it where it can.
    void drawAndKeep(QPainter &painter, const DirectPixels &direct, const QTransform &device,
                     const QRect &box, int flags, const QString &text, const Key &key,
                     QPoint origin);

    static constexpr qsizetype kMaxTexts = 512;
    QFont m_font;
    QPainter::RenderHints m_hints;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    double m_scaleX = 0;
    double m_scaleY = 0;
    QHash<Key, Kept> m_texts;
};

} // namespace fpchart
