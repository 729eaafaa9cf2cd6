// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "layout/AxisTicks.h"

#include <fpchart/PlotView.h>
#include <fpchart/Range.h>

#include <QColor>
#include <QFontMetrics>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace fpchart {

/// What the layout needs to know of the chart's font: the height of a text
/// line and the width of a text, in whole pixels.
class TextMetrics
{
public:
    virtual ~TextMetrics() = default;
    virtual int lineHeight() const = 0;
    virtual int width(const QString &text) const = 0;
};

/// TextMetrics of a real font, as the chart paints with it.
class FontTextMetrics : public TextMetrics
{
public:
    explicit FontTextMetrics(const QFont &font) : m_metrics(font) { }
    int lineHeight() const override { return m_metrics.height(); }
    int width(const QString &text) const override { return m_metrics.horizontalAdvance(text); }

private:
    // Whole pixels, as the layout places everything on the pixel grid.
    QFontMetrics m_metrics;
};

/// An axis' settings as the layout takes them.
struct AxisSetting
{
    /// Whether the axis shows the data's own range rather than \a range.
    bool automatic = true;
    Range range {0, 1};
    int labelsSeparation = 10; // percent of the label size
};

/// A snapshot of every setting and datum the chart's geometry depends on.
struct ChartLayoutInput
{
    struct LegendEntry
    {
        QColor color;
        QString text;
    };

    QSize size;
    int bevelWidth = 1; // 0 without an outer bevel
    int marginTop = 4; // percent of the height
    bool titleVisible = true;
    QStringList titleText; // one band per line, an empty line included
    bool legendVisible = true;
    QList<LegendEntry> legendEntries; // one per series, in order
    bool view3D = true;
    int chart3DPercent = 15; // depth in percent of the plot box's shorter side
    AxisSetting bottom;
    AxisSetting left;
    Extents data; // of all series' points, as shown
};

/// Every rectangle, the depth and all labels of a chart, in widget pixels.
/// Rectangles are whole pixels; a null plot means there is no room for one,
/// and then there is no box and there are no labels either.
struct ChartLayout
{
    struct Label
    {
        double value = 0;
        QString text;
        int position = 0; // the tick's column (bottom axis) or row (left axis)
        QRect box; // where the text is drawn
    };
    struct Axis
    {
        Range range {0, 1};
        AxisTicks::Step step;
        QList<Label> labels;

        QList<double> values() const;
        QStringList texts() const;
    };
    struct TitleLine
    {
        QRect box;
        QString text;
    };
    struct LegendRow
    {
        QColor color;
        QString text;
        QRect swatch; // including its outline
        QRect textBox;
    };

    QRect rect; // the whole chart
    QRect inner; // inside the bevel
    QRect title; // the title band, empty when the title is hidden
    QList<TitleLine> titleLines;
    QRect plot; // the front plane, inside the axes
    QRect back; // back wall including its outline
    int depth = 0;
    QRect legend; // the legend box including its outline; null without one
    QRect legendShadow;
    QList<LegendRow> legendRows;
    Axis x; // bottom axis
    Axis y; // left axis

    /// The plot area and ranges series are mapped with; the area's edges run
    /// through the centres of the plot's outermost pixel columns and rows.
    PlotView view() const;

    /// The pixel column of a bottom-axis value and the row of a left-axis
    /// value, clamped to the plot.
    int column(double value) const;
    int row(double value) const;
};

/// Fixed distances of the layout, in pixels.
namespace ChartMetrics {
constexpr int kPadLeft = 6;
constexpr int kPadRight = 6;
constexpr int kPadBottom = 4;
constexpr int kTick = 4; // axis tick marks, pointing outwards
constexpr int kLabelGap = 2; // between a tick and its label
constexpr int kLegendGap = 8; // between the plot box and the legend
constexpr int kLegendPad = 3;
constexpr int kSwatchWidth = 14;
constexpr int kSwatchGap = 4;
constexpr int kShadow = 2;
} // namespace ChartMetrics

/// Lays a chart out from its settings and data alone.
ChartLayout computeChartLayout(const ChartLayoutInput &input, const TextMetrics &metrics);

} // namespace fpchart
