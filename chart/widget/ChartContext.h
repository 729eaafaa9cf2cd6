// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QStringList>

class QPainter;
class QWidget;
class TChartAxis;
class TFastLineSeries;

namespace fpchart {

struct ChartLayout;

/// A chart as the parts that work on it see it: its axes, the interaction,
/// the commands, accessibility and export. The chart implements it; they
/// hold it and never the chart itself, so none of them needs to know TChart.
class ChartContext
{
public:
    /// The chart's widget: its size, palette, focus and cursor, and the
    /// captions it holds.
    virtual QWidget &widget() const = 0;
    virtual TChartAxis &bottomAxis() const = 0;
    virtual TChartAxis &leftAxis() const = 0;
    /// The layout for the chart's current size, font, settings and data.
    virtual const ChartLayout &layout() const = 0;
    /// The series drawn, in the order they were attached.
    virtual QList<TFastLineSeries *> series() const = 0;
    /// The title's lines.
    virtual QStringList titleText() const = 0;
    /// Paints the chart and its child widgets as they show, without what
    /// only belongs on screen (readout, rubber band, focus frame): the
    /// chart's own picture, for export.
    virtual void renderPicture(QPainter &painter) = 0;

protected:
    ~ChartContext() = default;
};

} // namespace fpchart
