// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "plots/PlotTargets.h"
#include "plots/SampleSets.h"

#include <array>
#include <string_view>

namespace plots {

/// Settings every plot command gives the chart it adjusts.
inline constexpr bool kAdjustedTitleVisible = false;
inline constexpr int kAdjustedLabelsSeparation = 20;
inline constexpr int kAdjustedMarginTop = 10;

/// What one plot command works on. The chart it adjusts need not be the one
/// that shows its label and series.
struct PlotSlot
{
    ChartId chart;
    LabelId label;
    std::string_view caption; // UTF-8
    SeriesId series;
    SampleSet (*samples)();
};

enum class PlotCommand { N1, N21, N31 };

/// One row per plot command, indexed by PlotCommand.
inline constexpr std::array<PlotSlot, 3> kPlotSlots {{
    {ChartId::Chart1, LabelId::Label1, "sin(x)", SeriesId::Series1, &SinSamples},
    // "График 2" adjusts Chart2, but Label2 and Series2 sit in Chart3 ...
    {ChartId::Chart2, LabelId::Label2, "sqrt(i)*1/i", SeriesId::Series2, &SqrtSamples},
    // ... and "График 3" mirrors it: Label3 and Series3 sit in Chart2.
    {ChartId::Chart3, LabelId::Label3, "exp(-1/x)", SeriesId::Series3, &ExpSamples},
}};

constexpr const PlotSlot &plotSlot(PlotCommand command)
{
    return kPlotSlots.at(static_cast<std::size_t>(command));
}

/// Adjusts the slot's chart, sets its label and refills its series with the
/// slot's samples, in that order. Running it again gives the same state.
void runPlot(FormTargets &form, const PlotSlot &slot);

inline void runPlot(FormTargets &form, PlotCommand command)
{
    runPlot(form, plotSlot(command));
}

/// Closes the main window; touches nothing else.
void runExit(WindowTarget &window);

} // namespace plots
