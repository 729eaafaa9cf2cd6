// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "plots/PlotCommands.h"

namespace plots {

void runPlot(FormTargets &form, const PlotSlot &slot)
{
    ChartTarget &chart = form.chart(slot.chart);
    chart.setTitleVisible(kAdjustedTitleVisible);
    chart.setBottomAxisLabelsSeparation(kAdjustedLabelsSeparation);
    chart.setMarginTop(kAdjustedMarginTop);

    form.label(slot.label).setCaption(slot.caption);

    SeriesTarget &series = form.series(slot.series);
    // addXY only adds points, so without this a second run would leave each sample in the series
    // twice.
    series.clear();
    // The sampling function runs once per call, before the first point is added; points carry no
    // label of their own.
    for (const PlotPoint &p : slot.samples())
        series.addXY(p.X, p.Y, std::string_view {}, kSeriesOwnColour);
}

void runExit(WindowTarget &window)
{
    window.close();
}

} // namespace plots
