// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QtGlobal>

// SSE2 where the compiler has it (see MinMaxPyramid.h); elsewhere one
// pixel at a time.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FPCHART_FILL_SSE2 1
#include <emmintrin.h>
#endif

class QPainter;

namespace fpchart {

/// The pixels of a raster painter's image that may be written straight into
/// its buffer, giving what the painter itself would give for opaque solid
/// colours: 32-bit pixels inside a rectangle that is surely within every
/// clip. Empty where the painter must blend, draws on something else than
/// such an image, or clips to more than one rectangle.
struct DirectPixels
{
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    QRect safe; // device pixels

    explicit operator bool() const { return bits != nullptr; }

    /// Whether device pixels [left, right) x [top, bottom) lie in safe.
    bool holds(int left, int top, int right, int bottom) const
    {
        return left >= safe.left() && top >= safe.top() && right - 1 <= safe.right()
            && bottom - 1 <= safe.bottom();
    }

    /// Sets device pixels [left, right) x [top, bottom), which safe holds.
    void fill(int left, int top, int right, int bottom, quint32 pixel) const
    {
        uchar *row = bits + qsizetype(top) * bytesPerLine + qsizetype(left) * 4;
        for (int y = top; y < bottom; ++y, row += bytesPerLine)
            fillRow(row, right - left, pixel);
    }

    /// Sets \a count pixels from \a at on.
    static void fillRow(uchar *at, int count, quint32 pixel)
    {
        // Scan lines of 32-bit images are aligned for their pixels.
        auto *pixels = reinterpret_cast<quint32 *>(at);
        int x = 0;
#if defined(FPCHART_FILL_SSE2)
        // Four at a time, as the raster engine's own fills go.
        const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
        for (; x + 4 <= count; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + x), four);
#endif
        for (; x < count; ++x)
            pixels[x] = pixel;
    }
};

/// The pixel an opaque \a rgb becomes in any of the 32-bit formats
/// directPixels() accepts.
inline quint32 opaquePixel(QRgb rgb)
{
    return 0xff000000u | rgb;
}

/// What of \a painter's image may be written directly where the painter
/// would draw an opaque solid colour. \a area, unless null, bounds what will
/// be written, in device pixels, and only pixels strictly inside it count;
/// \a clippedBefore says whether the painter has a clip of its own, which
/// must then be one rectangle.
DirectPixels directPixels(QPainter &painter, const QRectF &area, bool clippedBefore);

} // namespace fpchart
