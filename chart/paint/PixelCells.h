// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QBrush>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QTransform>

class QPainter;

namespace fpchart {

/// Draws in logical pixel cells: each cell becomes the device pixels its
/// edges round to, so neighbouring cells tile without gaps or overlaps and a
/// one-pixel line is as wide as one logical pixel at any device pixel ratio
/// (two device pixels at ratio 2, one or two at 1.25 and 1.5).
class PixelCells
{
public:
    explicit PixelCells(QPainter &painter);

    /// Fills the cells of \a cells.
    void fill(const QRect &cells, const QBrush &brush) const;

    /// A line of cells from \a from to \a to, both included: horizontal,
    /// vertical or at 45 degrees. Dotted lines take every third cell,
    /// starting at \a from.
    void line(QPoint from, QPoint to, const QColor &color, bool dotted = false) const;

    /// The one-pixel outline just inside \a rect.
    void outline(const QRect &rect, const QColor &color) const;

private:
    QPainter &m_painter;
    QTransform m_device;
    QTransform m_logical;
    bool m_snap;
};

} // namespace fpchart
