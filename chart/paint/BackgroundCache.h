// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "layout/ChartLayout.h"
#include "paint/ChartPainter.h"
#include "paint/TextCache.h"

#include <QImage>
#include <QRegion>

class QPainter;
class QPaintDevice;

namespace fpchart {

/// A chart's background as last painted on screen, at the screen's device
/// pixel ratio: put back pixel for pixel on the frames after, instead of
/// being painted again, while the background they would paint is the same.
///
/// The pixels are those the painter left in the window's backing store, so
/// they are what the screen showed, text rendering included. A background is
/// kept once it is painted a second time, so that a run of frames that each
/// bring a new one costs no copying. Anything that
/// paints elsewhere (a grab, an export, a printer) paints the background
/// itself, and so does a frame that needs pixels not kept.
class BackgroundCache
{
public:
    /// Paints the background of \a layout in \a style, with the legend when
    /// \a withLegend, as ChartPainter::paintBackground() does. \a screen is
    /// the backing store's paint device, or null.
    void paint(QPainter &painter, const QPaintDevice *screen, const ChartLayout &layout,
               const ChartStyle &style, bool withLegend);

    /// Forgets the pixels.
    void clear();

    /// Whether the last paint() put back kept pixels rather than painting.
    bool lastFromCache() const { return m_lastFromCache; }

private:
    bool sameKey(const ChartLayout &layout, const ChartStyle &style, bool withLegend,
                 QImage::Format format, const QTransform &device) const;

    ChartLayout m_layout;
    ChartStyle m_style;
    bool m_withLegend = false;
    QImage::Format m_format = QImage::Format_Invalid;
    QImage m_pixels; // the background's device pixels, from its top left corner
    QRegion m_kept; // the parts of m_pixels taken from the screen
    double m_scaleX = 0, m_scaleY = 0;
    double m_offsetX = 0, m_offsetY = 0; // where in the backing store
    bool m_lastFromCache = false;
    TextCache m_texts; // the texts of backgrounds painted on screen
};

} // namespace fpchart
