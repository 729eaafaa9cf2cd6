// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartAxis.h>

#include "layout/ChartLayout.h"
#include "view/ViewRange.h"
#include "widget/ChartContext.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace fpchart;

namespace {

// Keeps one axis's settings and answers for its range, labels and pixel positions from the chart's
// layout. A setter that changes something emits changed(), on which the chart drops its cached
// layout; the next query computes a new one from setting(). The reference returned here points
// into that cache, so it must not be kept past a change.
const ChartLayout::Axis &laidOut(const ChartContext &chart, TChartAxis::Position position)
{
    const ChartLayout &layout = chart.layout();
    return position == TChartAxis::Position::Left ? layout.y : layout.x;
}

} // namespace

struct FPCHART_NO_EXPORT TChartAxis::Private
{
    const ChartContext &chart;
    Position position;
    int labelsSeparation = 10;
    bool automatic = true;
    // The range set, or kept on turning automatic off.
    double minimum = 0;
    double maximum = 1;
};

// Only stores the chart, which creates its axes before all its parts are in place: asking for the
// layout here would reach null pointers.
TChartAxis::TChartAxis(Position position, const ChartContext &chart, QObject *parent)
    : QObject(parent), d(new Private {chart, position})
{
}

// The chart's private state is gone before QWidget deletes the child axes, so nothing here may use
// it.
TChartAxis::~TChartAxis() = default;

TChartAxis::Position TChartAxis::position() const
{
    return d->position;
}

int TChartAxis::labelsSeparation() const
{
    return d->labelsSeparation;
}

void TChartAxis::setLabelsSeparation(int percent)
{
    percent = std::max(percent, 0);
    if (d->labelsSeparation == percent)
        return;
    d->labelsSeparation = percent;
    Q_EMIT changed();
}

bool TChartAxis::automatic() const
{
    return d->automatic;
}

void TChartAxis::setAutomatic(bool on)
{
    if (d->automatic == on)
        return;
    if (!on) {
        // Freezes the range now shown. The flag is cleared afterwards, because a stale layout
        // would otherwise be computed from the old stored range.
        d->minimum = minimum();
        d->maximum = maximum();
    }
    d->automatic = on;
    Q_EMIT changed();
}

void TChartAxis::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum)) {
        qWarning("TChartAxis::setRange: refused [%g, %g]: the ends must be finite and ascending",
                 minimum, maximum);
        return;
    }
    // An automatic axis goes on even with equal numbers, since it still has to become fixed.
    if (!d->automatic && d->minimum == minimum && d->maximum == maximum)
        return;
    d->automatic = false;
    d->minimum = minimum;
    d->maximum = maximum;
    Q_EMIT changed();
}

double TChartAxis::minimum() const
{
    return laidOut(d->chart, d->position).range.min;
}

double TChartAxis::maximum() const
{
    return laidOut(d->chart, d->position).range.max;
}

double TChartAxis::mapToPixel(double value) const
{
    const ChartLayout &layout = d->chart.layout();
    // Without a plot there is no scale, so callers must expect NaN.
    if (layout.plot.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const PlotView view = layout.view();
    return d->position == Position::Left ? ViewRange::pixelY(view, value)
                                         : ViewRange::pixelX(view, value);
}

double TChartAxis::mapFromPixel(double pixel) const
{
    const ChartLayout &layout = d->chart.layout();
    if (layout.plot.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const PlotView view = layout.view();
    return d->position == Position::Left ? ViewRange::valueY(view, pixel)
                                         : ViewRange::valueX(view, pixel);
}

QList<double> TChartAxis::labelValues() const
{
    return laidOut(d->chart, d->position).values();
}

QStringList TChartAxis::labelTexts() const
{
    return laidOut(d->chart, d->position).texts();
}

AxisSetting TChartAxis::setting() const
{
    // Reads the stored fields, not minimum() and maximum(): those ask for the layout, whose
    // computation calls this, and would recurse without end.
    return {d->automatic, {d->minimum, d->maximum}, d->labelsSeparation};
}
