// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "paint/DirectPixels.h"

#include <QBrush>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include <utility>

class QPainter;
class QString;

namespace fpchart {

class TextCache;

/// Draws in logical pixel cells: each cell becomes the device pixels its
/// edges round to, so neighbouring cells tile without gaps or overlaps and a
/// one-pixel line is as wide as one logical pixel at any device pixel ratio
/// (two device pixels at ratio 2, one or two at 1.25 and 1.5).
///
/// On a vector device (SVG, PDF, a printer) lines that are not along an
/// axis, and dotted lines, are drawn as lines, the dots by a dash pattern,
/// rather than as one rectangle per cell.
class PixelCells
{
public:
    /// Draws with \a painter in the state it is in; change its clip only
    /// through clipTo(). Texts go through \a texts where it is given.
    explicit PixelCells(QPainter &painter, TextCache *texts = nullptr);

    /// Clips the painter to \a rect, as QPainter::setClipRect() does.
    void clipTo(const QRect &rect);

    /// Fills the cells of \a cells.
    void fill(const QRect &cells, const QBrush &brush) const;

    /// \a count runs of cells, each one cell right of and above the one
    /// before; \a first is one column or one row of cells. Such runs make the
    /// 3-D box's side walls, which a vector device gets as one polygon
    /// through the middle of their steps.
    void fillRising(const QRect &first, int count, const QBrush &brush) const;

    /// A line of cells from \a from to \a to, both included: horizontal,
    /// vertical or at 45 degrees. Dotted lines take every third cell,
    /// starting at \a from.
    void line(QPoint from, QPoint to, const QColor &color, bool dotted = false) const;

    /// The one-pixel outline just inside \a rect.
    void outline(const QRect &rect, const QColor &color) const;

    /// \a text in \a box, as QPainter::drawText() draws it with the
    /// painter's pen and font.
    void text(const QRect &box, int flags, const QString &text) const;

private:
    /// What of the painter's image may be written directly, now.
    void findDirectPixels();
    /// The cells from \a from on, \a count of them \a stride apart along
    /// (\a sx, \a sy).
    void cells(QPoint from, int sx, int sy, int count, int stride, const QColor &color) const;
    /// The same as a line through the cells' centres, dashed where they are
    /// apart, for vector devices.
    void vectorCells(QPoint from, int sx, int sy, int count, int stride, const QColor &color) const;

    /// The device pixels a cell covers along one axis.
    class Edges
    {
    public:
        Edges(double scale, double offset);
        /// [first, last) of \a count cells from \a cell on.
        std::pair<int, int> span(int cell, int count) const;
        /// Whether every cell covers the same whole number of pixels,
        /// wholeScale(), at whole offsets.
        bool whole() const { return m_whole; }
        int wholeScale() const { return m_wholeScale; }

    private:
        double m_scale;
        double m_offset;
        bool m_whole;
        int m_wholeScale;
        int m_wholeOffset;
    };

    QPainter &m_painter;
    QTransform m_device;
    QTransform m_logical;
    bool m_snap;
    bool m_vector;
    Edges m_columns;
    Edges m_rows;
    DirectPixels m_direct; // empty where the painter must do the drawing
    TextCache *m_texts;
};

} // namespace fpchart
