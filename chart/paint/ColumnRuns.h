// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "paint/DirectPixels.h"
#include "paint/LineMapping.h"

#include <QPen>
#include <QRect>
#include <QRectF>
#include <QRgb>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

class QPainter;
class QTransform;

namespace fpchart {

/// Device pixel rows of raw y values, for drawing a dense line as one
/// vertical run of pixels per column. A column covers the rows from the one
/// nearest its highest point down to the one holding its lowest, the rows a
/// 1-pixel aliased line through many points would cover.
class RowMap
{
public:
    RowMap(const LineMapping &map, double clipTop, double clipBottom)
        : m_a(map.sy * map.ayd), m_b(map.sy * map.byd + map.ty),
          // Rows beyond these are clipped anyway; clamping keeps huge values
          // (and infinities) out of the integers.
          m_min(std::floor(clipTop) - 2), m_max(std::ceil(clipBottom) + 2)
    {
    }

    double device(double y) const { return m_a * y + m_b; }
    /// The row holding device y \a d.
    int holding(double d) const { return floorClamped(d); }
    /// The row whose centre is nearest device y \a d.
    int nearest(double d) const { return floorClamped(d + 0.5); }

    /// Rows [top, bottom] of a column whose values span [lo, hi].
    std::pair<int, int> rows(double lo, double hi) const
    {
        double d0 = device(lo);
        double d1 = device(hi);
        if (d0 > d1)
            std::swap(d0, d1);
        const int bottom = holding(d1);
        return {std::min(nearest(d0), bottom), bottom};
    }

private:
    // Inline, as std::floor is a call on the baseline x86-64 target, and
    // this runs several times a column.
    int floorClamped(double d) const
    {
        // Written so that NaN, too, lands on a row.
        const double c = d > m_min ? (d < m_max ? d : m_max) : m_min;
        const auto r = static_cast<int>(c); // towards zero
        return r - (c < r ? 1 : 0);
    }

    double m_a, m_b;
    double m_min, m_max;
};

/// Where the runs go: straight into the pixels of a raster image inside a
/// rectangle that is surely within every clip, and through QPainter, as
/// rectangles, everywhere else. Either way the pixels are the same.
class RunSink
{
public:
    /// The image and the part of it that may be written directly.
    using Direct = DirectPixels;

    RunSink(QPainter &painter, const LineMapping &map, const Direct &direct)
        : m_painter(painter), m_map(map), m_direct(direct)
    {
    }

    void begin(QRgb rgb)
    {
        m_rgb = rgb;
        m_pixel = 0xff000000u | rgb;
    }

    /// Column \a column, rows [top, bottom] of device pixels.
    void add(long long column, int top, int bottom)
    {
        // Small enough to be inlined into the caller's loop over the
        // columns; what QPainter draws is out of line.
        const QRect &safe = m_direct.safe;
        if (m_direct.bits && column >= safe.left() && column <= safe.right() && top >= safe.top()
            && bottom <= safe.bottom()) {
            write(static_cast<int>(column), top, bottom);
            return;
        }
        addClipped(column, top, bottom);
    }

    /// Draws what is left for QPainter in the colour given to begin().
    void end();

private:
    /// add() for a run that is not wholly inside the safe rectangle.
    void addClipped(long long column, int top, int bottom);

    void write(int column, int top, int bottom) const
    {
        const qsizetype stride = m_direct.bytesPerLine;
        uchar *row = m_direct.bits + top * stride + qsizetype(column) * 4;
        // A local copy: the pixels written might, for all the compiler
        // knows, overlap the member, which it would then read every row.
        const quint32 pixel = m_pixel;
        for (int r = top; r <= bottom; ++r, row += stride)
            std::memcpy(row, &pixel, 4);
    }

    // The pixels as a logical rectangle, whose device edges QPainter rounds
    // back onto the pixel edges.
    void rect(long long column, int top, int bottom)
    {
        const auto sx = static_cast<double>(m_map.sx);
        const auto tx = static_cast<double>(m_map.tx);
        const double left = (double(column) - tx) / sx;
        const double right = (double(column + 1) - tx) / sx;
        const double y0 = (double(top) - m_map.ty) / m_map.sy;
        const double y1 = (double(bottom + 1) - m_map.ty) / m_map.sy;
        m_rects.emplace_back(left, y0, right - left, y1 - y0);
    }

    QPainter &m_painter;
    const LineMapping &m_map;
    Direct m_direct;
    QRgb m_rgb = 0;
    quint32 m_pixel = 0;
    std::vector<QRectF> m_rects;
};

/// Whether \a pen draws a solid line one device pixel wide under \a t, as
/// Qt's raster engine draws it with its aliased cosmetic stroker.
bool onePixelWide(const QPen &pen, const QTransform &t);

/// The pixels of the painter's image that runs in the pen's colour may be
/// written to directly, or none where the painter must blend or the image
/// holds other pixels than 32-bit RGB. \a drawnDevice is what the line may
/// cover, in device pixels; \a clippedBefore says whether the painter had a
/// clip of its own before the line's.
RunSink::Direct directTarget(QPainter &painter, const QPen &pen, const QRectF &drawnDevice,
                             bool clippedBefore);

} // namespace fpchart
