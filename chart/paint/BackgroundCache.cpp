// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/BackgroundCache.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstring>

namespace fpchart {

namespace {

/// The device pixels the panel covers, snapped as the painter snaps its
/// cells.
QRect deviceRect(const QTransform &device, const QRect &rect)
{
    const QRectF r = device.mapRect(QRectF(rect));
    const auto left = static_cast<int>(std::round(r.left()));
    const auto top = static_cast<int>(std::round(r.top()));
    const auto right = static_cast<int>(std::round(r.right()));
    const auto bottom = static_cast<int>(std::round(r.bottom()));
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

void copyPixels(const QImage &from, QPoint fromAt, QImage &to, QPoint toAt, QSize size)
{
    const qsizetype bytes = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *src = from.constScanLine(fromAt.y() + y) + qsizetype(fromAt.x()) * 4;
        // The raster engine writes into the backing store's buffer without
        // detaching it; so does this, for the same pixels.
        auto *dst = const_cast<uchar *>(to.constScanLine(toAt.y() + y)) + qsizetype(toAt.x()) * 4;
        std::memcpy(dst, src, static_cast<std::size_t>(bytes));
    }
}

} // namespace

void BackgroundCache::clear()
{
    m_format = QImage::Format_Invalid;
    m_pixels = QImage();
    m_kept = QRegion();
    m_texts.clear();
}

bool BackgroundCache::sameKey(const ChartLayout &layout, const ChartStyle &style, bool withLegend,
                              QImage::Format format, const QTransform &device) const
{
    return m_format == format && m_scaleX == device.m11() && m_scaleY == device.m22()
        && m_offsetX == device.dx() && m_offsetY == device.dy() && m_withLegend == withLegend
        && ChartPainter::sameBackground(m_layout, m_style, layout, style);
}

void BackgroundCache::paint(QPainter &painter, const QPaintDevice *screen,
                            const ChartLayout &layout, const ChartStyle &style, bool withLegend)
{
    m_lastFromCache = false;
    QPaintEngine *engine = painter.paintEngine();
    const QTransform device = painter.deviceTransform();
    // Only a painter on the backing store itself, putting pixels down as
    // they are.
    const bool onScreen = screen && engine && engine->type() == QPaintEngine::Raster
        && engine->paintDevice() == screen && screen->devType() == QInternal::Image
        && device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0
        && !painter.hasClipping() && painter.opacity() == 1
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const auto *image = static_cast<const QImage *>(screen);
    const QImage::Format format = onScreen ? image->format() : QImage::Format_Invalid;
    if (!onScreen
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied)) {
        ChartPainter::paintBackground(painter, layout, style, withLegend);
        return;
    }
    // The screen's own image, written as the raster engine writes it.
    auto &target = const_cast<QImage &>(*image);

    const QRect rect = deviceRect(device, layout.rect);
    const QRegion system = engine->systemClip();
    const QRegion wanted
        = (system.isEmpty() ? QRegion(target.rect()) : system) & rect & target.rect();
    if (!sameKey(layout, style, withLegend, format, device)) {
        // A new background is kept only once it shows a second time: while
        // every frame brings another (a zoom by the wheel, say), copying
        // each would cost more than it saves.
        m_layout = layout;
        m_style = style;
        m_withLegend = withLegend;
        m_format = format;
        m_scaleX = device.m11();
        m_scaleY = device.m22();
        m_offsetX = device.dx();
        m_offsetY = device.dy();
        m_kept = QRegion();
        ChartPainter::paintBackground(painter, layout, style, withLegend, &m_texts);
        return;
    }
    const QRegion wantedHere = wanted.translated(-rect.topLeft());
    if (!m_kept.isEmpty() && wantedHere.subtracted(m_kept).isEmpty()) {
        for (const QRect &r : wanted)
            copyPixels(m_pixels, r.topLeft() - rect.topLeft(), target, r.topLeft(), r.size());
        m_lastFromCache = true;
        return;
    }

    ChartPainter::paintBackground(painter, layout, style, withLegend, &m_texts);
    // The buffer of the last background serves again where it fits.
    if (m_pixels.size() != rect.size() || m_pixels.format() != format) {
        m_kept = QRegion();
        m_pixels = QImage(rect.size(), format);
        if (m_pixels.isNull()) // out of memory: every frame paints it
            return;
    }
    for (const QRect &r : wanted)
        copyPixels(target, r.topLeft(), m_pixels, r.topLeft() - rect.topLeft(), r.size());
    m_kept |= wantedHere;
}

} // namespace fpchart
