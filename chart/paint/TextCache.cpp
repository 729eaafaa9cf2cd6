// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/TextCache.h"

#include <QFontMetricsF>
#include <QTransform>

#include <cmath>
#include <cstring>

namespace fpchart {

// Puts repeated texts back as stored pixels instead of laying them out again. draw() passes what
// it cannot serve to the painter, then looks the text up: the first meeting leaves only a marker,
// the second goes through drawAndKeep(), which draws and captures, and later ones copy rows
// straight into the image. Stored areas count from the box's first device pixel, so one entry
// serves many positions. The key leaves out font, hints, direction and scale, so follow() must run
// before each lookup to drop entries made under others.
size_t qHash(const TextCache::Key &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.flags, key.size.width(), key.size.height(), key.ink,
                      key.fractionX, key.fractionY);
}

namespace {

/// Whether every position a text's layout can produce maps onto the device
/// exactly: a scale of a multiple of 1/64 keeps the 1/64ths of text layout
/// exact in double for any widget-sized coordinate.
bool exactScale(double scale)
{
    // A scale of 1.25 gives 80 units and passes; 1.1 gives about 70.4 and is refused. Zero and
    // mirrored scales fail the sign test.
    const double units = scale * 64;
    return scale > 0 && scale < 64 && units == std::floor(units);
}

/// The device pixels a logical rectangle touches.
QRect touched(const QTransform &device, const QRectF &rect)
{
    const QRectF at = device.mapRect(rect);
    const auto left = static_cast<int>(std::floor(at.left()));
    const auto top = static_cast<int>(std::floor(at.top()));
    const auto right = static_cast<int>(std::ceil(at.right()));
    const auto bottom = static_cast<int>(std::ceil(at.bottom()));
    // The far edges are exclusive while QRect's corners are inclusive, hence the -1: a span from
    // 2.3 to 5.1 becomes pixels 2 to 5.
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

bool inside(const DirectPixels &direct, const QRect &area)
{
    // holds() takes exclusive far edges, so QRect's inclusive ones go up by one.
    return direct.holds(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
}

// Does no bounds check: callers test the area with inside() first. Widening to qsizetype before
// multiplying keeps the offset from overflowing int in a large image.
uchar *pixelAt(const DirectPixels &direct, int x, int y)
{
    return direct.bits + qsizetype(y) * direct.bytesPerLine + qsizetype(x) * 4;
}

bool plain(const DirectPixels &direct, const QRect &area, quint32 ground)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(pixelAt(direct, area.left(), y));
        for (int x = 0; x < area.width(); ++x) {
            if (row[x] != ground)
                return false;
        }
    }
    return true;
}

// A deep copy, so later drawing does not alter it. Rows go one by one because the two images may
// pad their lines differently. The result is null when the image cannot be allocated, which
// callers have to test.
QImage copyOf(const DirectPixels &direct, const QRect &area)
{
    QImage out(area.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(out.scanLine(y), pixelAt(direct, area.left(), area.top() + y),
                    std::size_t(area.width()) * 4);
    return out;
}

} // namespace

void TextCache::clear()
{
    m_texts.clear();
}

void TextCache::follow(const QPainter &painter, const QTransform &device)
{
    // The device's offset is not compared: its fraction of a pixel is in the key, and its whole
    // part only moves the origin.
    if (painter.font() == m_font && painter.renderHints() == m_hints
        && painter.layoutDirection() == m_direction && device.m11() == m_scaleX
        && device.m22() == m_scaleY)
        return;
    m_texts.clear();
    m_font = painter.font();
    m_hints = painter.renderHints();
    m_direction = painter.layoutDirection();
    m_scaleX = device.m11();
    m_scaleY = device.m22();
}

void TextCache::draw(QPainter &painter, const DirectPixels &direct, const QTransform &device,
                     const QRect &box, int flags, const QString &text)
{
    const QPen &pen = painter.pen();
    // The key holds a single pen colour, so a pen with a gradient or pattern has to go to the
    // painter.
    if (!direct || box.isEmpty() || text.isEmpty() || device.type() > QTransform::TxScale
        || !exactScale(device.m11()) || !exactScale(device.m22()) || pen.style() == Qt::NoPen
        || pen.brush().style() != Qt::SolidPattern) {
        painter.drawText(box, flags, text);
        return;
    }
    follow(painter, device);
    const QRectF at = device.mapRect(QRectF(box));
    // At scale 1.25 a box at x = 10 lands on 12.5, giving origin 12 and fraction 0.5; one at x =
    // 14 lands on 17.5 and has the same fraction, so both can share an entry.
    const QPoint origin(static_cast<int>(std::floor(at.left())),
                        static_cast<int>(std::floor(at.top())));
    const Key key {
        text, flags, box.size(), pen.color().rgba(), at.left() - origin.x(), at.top() - origin.y()};
    const auto it = m_texts.constFind(key);
    if (it == m_texts.cend()) {
        // A full cache is emptied as a whole; no order of use is tracked.
        if (m_texts.size() >= kMaxTexts)
            m_texts.clear();
        Kept seen;
        seen.seenOnce = true;
        m_texts.insert(key, seen);
        painter.drawText(box, flags, text);
        return;
    }
    if (it->seenOnce) {
        drawAndKeep(painter, direct, device, box, flags, text, key, origin);
        return;
    }
    const QRect area = it->area.translated(origin);
    // Null pixels mark a text that was tried and could not be kept. inside() must come before
    // plain(), which reads the image unchecked.
    if (it->pixels.isNull() || !inside(direct, area) || !plain(direct, area, it->ground)) {
        painter.drawText(box, flags, text);
        return;
    }
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(pixelAt(direct, area.left(), area.top() + y), it->pixels.constScanLine(y),
                    std::size_t(area.width()) * 4);
}

// Draws the text exactly once on either path, and replaces the marker with an entry whose seenOnce
// is false, so draw() does not come here again for this key until the cache is emptied.
void TextCache::drawAndKeep(QPainter &painter, const DirectPixels &direct, const QTransform &device,
                            const QRect &box, int flags, const QString &text, const Key &key,
                            QPoint origin)
{
    // Where the ink can go: the text's bounding box from the font, placed in
    // the box as the flags place its line, a pixel wider all round for
    // hinting and antialiasing.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    const double x = box.x()
        + ((flags & Qt::AlignRight)         ? box.width() - width
               : (flags & Qt::AlignHCenter) ? (box.width() - width) / 2
                                            : 0.0);
    const double y = box.y()
        + ((flags & Qt::AlignBottom)        ? box.height() - height
               : (flags & Qt::AlignVCenter) ? (box.height() - height) / 2
                                            : 0.0);
    const QRectF ink = metrics.boundingRect(text).translated(x, y + metrics.ascent());
    const QRect area = touched(device, ink.adjusted(-1, -1, 1, 1));
    // Around it, a border that must stay as it was.
    const QRect around = area.adjusted(-3, -3, 3, 3) & direct.safe;
    Kept kept;
    kept.area = area.translated(-origin);
    if (inside(direct, area)) {
        // The corner pixel stands for the ground; plain() then checks that the rest of the area
        // matches it.
        std::memcpy(&kept.ground, pixelAt(direct, area.left(), area.top()), 4);
        if (plain(direct, area, kept.ground)) {
            // Must be taken before the text is drawn, as it is the reference for the comparison
            // below.
            const QImage before = copyOf(direct, around);
            painter.drawText(box, flags, text);
            const QImage after = copyOf(direct, around);
            // Kept only if nothing changed outside the area.
            QImage outside = after;
            bool unchanged = !before.isNull() && !after.isNull();
            if (unchanged) {
                // The area in the copies' own coordinates: with the area at x = 20 and the copy
                // starting at 17, it begins at column 3. Putting the old pixels back there leaves
                // only changes in the border to make the images differ. scanLine() detaches the
                // shared image, so after keeps its pixels.
                const QRect within = area.translated(-around.topLeft());
                for (int row = within.top(); row <= within.bottom(); ++row)
                    std::memcpy(outside.scanLine(row) + qsizetype(within.left()) * 4,
                                before.constScanLine(row) + qsizetype(within.left()) * 4,
                                std::size_t(within.width()) * 4);
                unchanged = outside == before;
            }
            if (unchanged)
                kept.pixels = copyOf(direct, area);
            m_texts.insert(key, kept);
            return;
        }
    }
    painter.drawText(box, flags, text);
    m_texts.insert(key, kept); // not to be tried again
}

} // namespace fpchart
