// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "layout/ChartLayout.h"
#include "model/Points.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>

class QPainter;

namespace fpchart {

class TextCache;

/// The colours and font a chart is painted with, each already chosen for
/// the fill it is drawn on (see ChartColors).
struct ChartStyle
{
    struct Wall
    {
        QBrush fill; // Qt::NoBrush: clear, the panel shows through
        bool outlined = true;
        QColor outline;
        QColor grid; // grid lines across this wall
    };

    QFont font;
    QColor panel;
    QColor panelText; // title, axes, ticks and labels
    /// The outer bevel, when there is one: the colours of its top and left
    /// edges and of its bottom and right ones.
    bool bevel = true;
    QColor bevelTopLeft;
    QColor bevelBottomRight;
    Wall back;
    Wall left;
    Wall bottom;
    QColor legendFill;
    QColor legendText; // text, outline and swatch outlines
    QColor legendShadow;
};

/// One series as the chart draws it: its points and its pen.
struct SeriesLine
{
    Points points;
    QPen pen;
};

/// Paints a laid-out chart. It decides nothing: every position comes from
/// the layout and every colour from the style.
///
/// Lines one pixel wide are drawn as pixel cells snapped to the device's
/// pixel grid, so they stay one logical pixel wide and crisp at any device
/// pixel ratio.
namespace ChartPainter {

/// The whole chart: the background, the series over it and the legend over
/// both.
void paint(QPainter &painter, const ChartLayout &layout, const ChartStyle &style,
           const QList<SeriesLine> &series);

/// Everything but the series: panel, bevel, title, walls, grid, axes and
/// labels, and the legend when \a withLegend (which needs
/// legendClearOfSeries(), as the legend lies over the series). Texts go
/// through \a texts where it is given. Leaves the painter clipped to the
/// panel's inside.
void paintBackground(QPainter &painter, const ChartLayout &layout, const ChartStyle &style,
                     bool withLegend, TextCache *texts = nullptr);

/// The series over a painted background, clipped to the plot.
void paintSeries(QPainter &painter, const ChartLayout &layout, const QList<SeriesLine> &series);

/// The legend alone, over the series.
void paintLegend(QPainter &painter, const ChartLayout &layout, const ChartStyle &style);

/// Whether no series can reach the legend, so that it may be painted with
/// the background, before them.
bool legendClearOfSeries(const ChartLayout &layout);

/// Whether paintBackground() paints the same pixels for both: the layout's
/// boxes, texts and label positions and the style, not the ranges behind
/// them.
bool sameBackground(const ChartLayout &a, const ChartStyle &aStyle, const ChartLayout &b,
                    const ChartStyle &bStyle);

} // namespace ChartPainter

} // namespace fpchart
