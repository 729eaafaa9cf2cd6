#include "layout/ChartLayout.h"

#include <algorithm>
#include <cmath>

using namespace ChartMetrics;

namespace {

double clampedFraction(double value, const AxisTicks::Range &range)
{
    return std::clamp(AxisTicks::fraction(value, range.min, range.max), 0.0, 1.0);
}

AxisTicks::Range axisRange(const ChartLayoutInput::AxisRange &axis, double lo, double hi,
                           bool valid)
{
    if (!axis.automatic)
        return {axis.minimum, axis.maximum};
    return AxisTicks::autoRange(lo, hi, valid);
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
    return {area, x.range.min, x.range.max, y.range.min, y.range.max};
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
    const int lineHeight = metrics.lineHeight();

    l.x.range = axisRange(in.bottom, in.data.minX, in.data.maxX, in.data.valid);
    l.y.range = axisRange(in.left, in.data.minY, in.data.maxY, in.data.valid);

    // Top down: the top margin, the title band, then the plot box.
    const int top = std::max(
        l.inner.top(), static_cast<int>(std::lround(in.size.height() * in.marginTop / 100.0)));
    const int titleLines = in.titleVisible ? static_cast<int>(in.titleText.size()) : 0;
    l.title = QRect(l.inner.left(), top, l.inner.width(), titleLines * lineHeight);
    for (int i = 0; i < titleLines; ++i) {
        l.titleLines.append(
            {QRect(l.title.left(), top + i * lineHeight, l.title.width(), lineHeight),
             in.titleText[i]});
    }
    const int boxTop = top + l.title.height(); // top outline of the back wall
    const int axisRow = l.inner.bottom() - kPadBottom - lineHeight - kLabelGap - kTick;

    // The legend's width comes out of the plot box.
    if (in.legendVisible && !in.legendEntries.isEmpty()) {
        int textWidth = 0;
        for (const ChartLayoutInput::LegendEntry &e : in.legendEntries)
            textWidth = std::max(textWidth, metrics.width(e.text));
        const int width = 2 + 2 * kLegendPad + kSwatchWidth + kSwatchGap + textWidth;
        const int height
            = 2 + 2 * kLegendPad + static_cast<int>(in.legendEntries.size()) * lineHeight;
        const int right = l.inner.right() - kPadRight - kShadow;
        l.legend = QRect(right - width + 1, boxTop, width, height);
        l.legendShadow = l.legend.translated(kShadow, kShadow);
        const int swatchHeight = std::max(4, lineHeight / 2);
        for (qsizetype i = 0; i < in.legendEntries.size(); ++i) {
            const int rowTop = l.legend.top() + 1 + kLegendPad + static_cast<int>(i) * lineHeight;
            const QRect swatch(l.legend.left() + 1 + kLegendPad,
                               rowTop + (lineHeight - swatchHeight) / 2, kSwatchWidth,
                               swatchHeight);
            const QRect text(QPoint(swatch.right() + 1 + kSwatchGap, rowTop),
                             QPoint(l.legend.right() - 1, rowTop + lineHeight - 1));
            l.legendRows.append(
                {in.legendEntries[i].color, in.legendEntries[i].text, swatch, text});
        }
    }
    const int boxRight
        = l.legend.isNull() ? l.inner.right() - kPadRight : l.legend.left() - kLegendGap;

    // The left labels' width sets the left axis' column, and the depth
    // depends on the box that leaves; the left axis is as long as the box
    // minus the depth. Two passes settle it.
    AxisTicks::Ticks yTicks;
    QStringList yTexts;
    const auto leftAxisColumn = [&](int depth) {
        const int length = axisRow - (boxTop + depth + 1);
        yTicks = AxisTicks::niceTicks(
            l.y.range.min, l.y.range.max,
            AxisTicks::maxLabelCount(length, lineHeight, in.left.labelsSeparation));
        const double magnitude = std::max(std::abs(l.y.range.min), std::abs(l.y.range.max));
        yTexts.clear();
        int width = 0;
        for (double v : yTicks.values) {
            yTexts.append(AxisTicks::format(v, yTicks.step, magnitude));
            width = std::max(width, metrics.width(yTexts.last()));
        }
        return l.inner.left() + kPadLeft + width + kLabelGap + kTick;
    };
    if (in.view3D) {
        const int flatColumn = leftAxisColumn(0);
        const int side = std::min(boxRight - flatColumn + 1, axisRow - boxTop + 1);
        l.depth = std::clamp(static_cast<int>(std::lround(side * in.chart3DPercent / 100.0)), 0,
                             std::max(0, side / 2));
    }
    const int axisColumn = leftAxisColumn(l.depth);
    l.plot = QRect(QPoint(axisColumn + 1, boxTop + l.depth + 1),
                   QPoint(boxRight - l.depth - 1, axisRow - 1));
    l.back = QRect(QPoint(axisColumn + l.depth, boxTop), QPoint(boxRight, axisRow - l.depth));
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

    const int xa = l.plot.left() - 1; // left axis column
    const int ya = l.plot.bottom() + 1; // bottom axis row
    l.y.step = yTicks.step;
    for (qsizetype i = 0; i < yTicks.values.size(); ++i) {
        const int r = l.row(yTicks.values[i]);
        const QRect box(QPoint(l.inner.left(), r - lineHeight / 2),
                        QPoint(xa - kTick - kLabelGap - 1, r - lineHeight / 2 + lineHeight - 1));
        l.y.labels.append({yTicks.values[i], yTexts[i], r, box});
    }

    // Bottom labels: their width depends on the step, so try steps from the
    // finest a single digit allows until the widest label fits the cap.
    const int length = l.plot.width();
    const int xSeparation = in.bottom.labelsSeparation;
    const int digitCap
        = AxisTicks::maxLabelCount(length, metrics.width(QStringLiteral("0")), xSeparation);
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
        if (values.size() > AxisTicks::maxLabelCount(length, width, xSeparation))
            continue;
        l.x.step = step;
        for (qsizetype k = 0; k < values.size(); ++k) {
            const int c = l.column(values[k]);
            // Centred on the tick, but kept inside the panel at its ends.
            const int w = metrics.width(texts[k]);
            const int left = std::max(l.inner.left(), std::min(c - w / 2, l.inner.right() + 1 - w));
            l.x.labels.append(
                {values[k], texts[k], c, QRect(left, ya + kTick + kLabelGap + 1, w, lineHeight)});
        }
        break;
    }
    return l;
}
