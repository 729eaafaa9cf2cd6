// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "layout/ChartLayout.h"

#include <algorithm>
#include <cmath>

namespace fpchart {

using namespace ChartMetrics;

namespace {

double clampedFraction(double value, const Range &range)
{
    return std::clamp(AxisTicks::fraction(value, range.min, range.max), 0.0, 1.0);
}

Range axisRange(const AxisSetting &axis, const Range &data, bool valid)
{
    if (!axis.automatic)
        return axis.range;
    return AxisTicks::autoRange(data.min, data.max, valid);
}

/// The title band below the top margin, one line per text line; returns the
/// row the plot box starts at (the back wall's top outline).
int layTitle(ChartLayout &l, const ChartLayoutInput &in, int lineHeight)
{
    const int top = std::max(
        l.inner.top(), static_cast<int>(std::lround(in.size.height() * in.marginTop / 100.0)));
    const int lines = in.titleVisible ? static_cast<int>(in.titleText.size()) : 0;
    l.title = QRect(l.inner.left(), top, l.inner.width(), lines * lineHeight);
    for (int i = 0; i < lines; ++i) {
        l.titleLines.append(
            {QRect(l.title.left(), top + i * lineHeight, l.title.width(), lineHeight),
             in.titleText[i]});
    }
    return top + l.title.height();
}

/// The legend at the right, level with the box top; its width comes out of
/// the plot box.
void layLegend(ChartLayout &l, const ChartLayoutInput &in, const TextMetrics &metrics, int boxTop)
{
    if (!in.legendVisible || in.legendEntries.isEmpty())
        return;
    const int lineHeight = metrics.lineHeight();
    int textWidth = 0;
    for (const ChartLayoutInput::LegendEntry &e : in.legendEntries)
        textWidth = std::max(textWidth, metrics.width(e.text));
    const int width = 2 + 2 * kLegendPad + kSwatchWidth + kSwatchGap + textWidth;
    const int height = 2 + 2 * kLegendPad + static_cast<int>(in.legendEntries.size()) * lineHeight;
    const int right = l.inner.right() - kPadRight - kShadow;
    l.legend = QRect(right - width + 1, boxTop, width, height);
    l.legendShadow = l.legend.translated(kShadow, kShadow);
    const int swatchHeight = std::max(4, lineHeight / 2);
    for (qsizetype i = 0; i < in.legendEntries.size(); ++i) {
        const int rowTop = l.legend.top() + 1 + kLegendPad + static_cast<int>(i) * lineHeight;
        const QRect swatch(l.legend.left() + 1 + kLegendPad,
                           rowTop + (lineHeight - swatchHeight) / 2, kSwatchWidth, swatchHeight);
        const QRect text(QPoint(swatch.right() + 1 + kSwatchGap, rowTop),
                         QPoint(l.legend.right() - 1, rowTop + lineHeight - 1));
        l.legendRows.append({in.legendEntries[i].color, in.legendEntries[i].text, swatch, text});
    }
}

/// The left axis' labels, before they have rows.
struct LeftLabels
{
    AxisTicks::Ticks ticks;
    QStringList texts;
};

/// The gap a label keeps from its neighbours: \a separationPercent of the
/// label size, as the label cap counts it.
double labelGap(int labelSize, int separationPercent)
{
    return std::max(labelSize, 1) * std::max(separationPercent, 0) / 100.0;
}

/// The row of \a value on a left axis whose plot spans rows \a top to
/// \a bottom, as ChartLayout::row() places it.
int rowOf(double value, const Range &range, int top, int bottom)
{
    return static_cast<int>(
        std::floor(bottom + 0.5 - clampedFraction(value, range) * (bottom - top)));
}

/// The left column: the left labels' width sets the left axis' column, and
/// the depth depends on the box that leaves, while the left axis is as long
/// as the box minus the depth. Two passes settle it; then the plot and the
/// back wall follow.
///
/// The labels are as many as the axis' length allows, and never closer
/// than the separation: with few labels the cap alone would let a step
/// through whose labels are nearly a step's worth closer than it assumes.
LeftLabels layLeftColumn(ChartLayout &l, const ChartLayoutInput &in, const TextMetrics &metrics,
                         int boxTop, int boxRight, int axisRow)
{
    const int lineHeight = metrics.lineHeight();
    const double gap = labelGap(lineHeight, in.left.labelsSeparation);
    LeftLabels labels;
    const auto apart = [&](const QList<double> &values, int top) {
        for (qsizetype k = 1; k < values.size(); ++k) {
            const int lower = rowOf(values[k - 1], l.y.range, top, axisRow - 1);
            const int upper = rowOf(values[k], l.y.range, top, axisRow - 1);
            if (lower - upper - lineHeight < gap)
                return false;
        }
        return true;
    };
    const auto axisColumn = [&](int depth) {
        const int top = boxTop + depth + 1;
        const int length = axisRow - top;
        labels.ticks = AxisTicks::niceTicks(
            l.y.range.min, l.y.range.max,
            AxisTicks::maxLabelCount(length, lineHeight, in.left.labelsSeparation));
        for (int i = 0;
             i < 64 && !labels.ticks.values.isEmpty() && !apart(labels.ticks.values, top); ++i) {
            labels.ticks.step = labels.ticks.step.next();
            labels.ticks.values
                = AxisTicks::valuesForStep(l.y.range.min, l.y.range.max, labels.ticks.step);
        }
        const double magnitude = std::max(std::abs(l.y.range.min), std::abs(l.y.range.max));
        labels.texts.clear();
        int width = 0;
        for (double v : labels.ticks.values) {
            labels.texts.append(AxisTicks::format(v, labels.ticks.step, magnitude));
            width = std::max(width, metrics.width(labels.texts.last()));
        }
        return l.inner.left() + kPadLeft + width + kLabelGap + kTick;
    };
    if (in.view3D) {
        const int flatColumn = axisColumn(0);
        const int side = std::min(boxRight - flatColumn + 1, axisRow - boxTop + 1);
        l.depth = std::clamp(static_cast<int>(std::lround(side * in.chart3DPercent / 100.0)), 0,
                             std::max(0, side / 2));
    }
    const int column = axisColumn(l.depth);
    l.plot = QRect(QPoint(column + 1, boxTop + l.depth + 1),
                   QPoint(boxRight - l.depth - 1, axisRow - 1));
    l.back = QRect(QPoint(column + l.depth, boxTop), QPoint(boxRight, axisRow - l.depth));
    return labels;
}

/// Left labels end left of their ticks, centred on their rows.
void placeLeftLabels(ChartLayout &l, const LeftLabels &labels, int lineHeight)
{
    const int xa = l.plot.left() - 1; // left axis column
    l.y.step = labels.ticks.step;
    for (qsizetype i = 0; i < labels.ticks.values.size(); ++i) {
        const int r = l.row(labels.ticks.values[i]);
        const QRect box(QPoint(l.inner.left(), r - lineHeight / 2),
                        QPoint(xa - kTick - kLabelGap - 1, r - lineHeight / 2 + lineHeight - 1));
        l.y.labels.append({labels.ticks.values[i], labels.texts[i], r, box});
    }
}

/// Bottom labels: their width depends on the step, so steps are tried from
/// the finest a single digit allows until the widest label fits the cap and
/// no two boxes, as placed, are closer than the separation. With few labels
/// the cap alone lets a step through whose labels are nearly a step's worth
/// closer than it assumes, and a label kept inside the panel at an end moves
/// towards its neighbour: both show with the long labels of a deep zoom.
void layBottomLabels(ChartLayout &l, const ChartLayoutInput &in, const TextMetrics &metrics)
{
    const int lineHeight = metrics.lineHeight();
    const int ya = l.plot.bottom() + 1; // bottom axis row
    const int length = l.plot.width();
    const int separation = in.bottom.labelsSeparation;
    const int digitCap
        = AxisTicks::maxLabelCount(length, metrics.width(QStringLiteral("0")), separation);
    const double magnitude = std::max(std::abs(l.x.range.min), std::abs(l.x.range.max));
    AxisTicks::Step step = AxisTicks::niceTicks(l.x.range.min, l.x.range.max, digitCap).step;
    for (int i = 0; digitCap > 0 && i < 64 && std::isfinite(step.value());
         ++i, step = step.next()) {
        const QList<double> values
            = AxisTicks::valuesForStep(l.x.range.min, l.x.range.max, step, digitCap);
        QStringList texts;
        int width = 0;
        for (double v : values) {
            texts.append(AxisTicks::format(v, step, magnitude));
            width = std::max(width, metrics.width(texts.last()));
        }
        if (values.size() > AxisTicks::maxLabelCount(length, width, separation))
            continue;
        QList<ChartLayout::Label> labels;
        for (qsizetype k = 0; k < values.size(); ++k) {
            const int c = l.column(values[k]);
            // Centred on the tick, but kept inside the panel at its ends.
            const int w = metrics.width(texts[k]);
            const int left = std::max(l.inner.left(), std::min(c - w / 2, l.inner.right() + 1 - w));
            labels.append(
                {values[k], texts[k], c, QRect(left, ya + kTick + kLabelGap + 1, w, lineHeight)});
        }
        const double gap = labelGap(width, separation);
        const auto tooClose = [gap](const ChartLayout::Label &a, const ChartLayout::Label &b) {
            return b.box.left() - (a.box.right() + 1) < gap;
        };
        if (std::adjacent_find(labels.begin(), labels.end(), tooClose) != labels.end())
            continue;
        l.x.step = step;
        l.x.labels = labels;
        return;
    }
}

} // namespace

QList<double> ChartLayout::Axis::values() const
{
    QList<double> list;
    list.reserve(labels.size());
    for (const Label &l : labels)
        list.append(l.value);
    return list;
}

QStringList ChartLayout::Axis::texts() const
{
    QStringList list;
    list.reserve(labels.size());
    for (const Label &l : labels)
        list.append(l.text);
    return list;
}

PlotView ChartLayout::view() const
{
    // Pixel centres: the ends of an axis range land on the plot's first and
    // last pixel column or row, never outside it.
    const QRectF area(plot.left() + 0.5, plot.top() + 0.5, plot.width() - 1, plot.height() - 1);
    return {area, x.range, y.range};
}

int ChartLayout::column(double value) const
{
    const QRectF area = view().area;
    return static_cast<int>(
        std::floor(area.left() + clampedFraction(value, x.range) * area.width()));
}

int ChartLayout::row(double value) const
{
    const QRectF area = view().area;
    return static_cast<int>(
        std::floor(area.bottom() - clampedFraction(value, y.range) * area.height()));
}

ChartLayout computeChartLayout(const ChartLayoutInput &in, const TextMetrics &metrics)
{
    ChartLayout l;
    l.rect = QRect(QPoint(0, 0), in.size);
    const int bevel = std::max(in.bevelWidth, 0);
    l.inner = l.rect.adjusted(bevel, bevel, -bevel, -bevel);
    l.x.range = axisRange(in.bottom, in.data.x, in.data.valid);
    l.y.range = axisRange(in.left, in.data.y, in.data.valid);

    // Top down: the top margin, the title band, then the plot box; across:
    // the left labels, the box, the legend.
    const int lineHeight = metrics.lineHeight();
    const int boxTop = layTitle(l, in, lineHeight);
    const int axisRow = l.inner.bottom() - kPadBottom - lineHeight - kLabelGap - kTick;
    layLegend(l, in, metrics, boxTop);
    const int boxRight
        = l.legend.isNull() ? l.inner.right() - kPadRight : l.legend.left() - kLegendGap;
    const LeftLabels left = layLeftColumn(l, in, metrics, boxTop, boxRight, axisRow);
    if (l.plot.width() < 2 || l.plot.height() < 2) {
        // Too small for a plot: no box, no labels, and no legend for it.
        l.plot = QRect();
        l.back = QRect();
        l.depth = 0;
        l.legend = QRect();
        l.legendShadow = QRect();
        l.legendRows.clear();
        return l;
    }
    placeLeftLabels(l, left, lineHeight);
    layBottomLabels(l, in, metrics);
    return l;
}

} // namespace fpchart
