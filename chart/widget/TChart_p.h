// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

// The component's own way into a chart: not part of its API.

class TChart;

namespace fpchart {

class ChartContext;
struct ChartLayout;

struct ChartAccess
{
    /// The chart as the parts that work on it see it.
    static ChartContext &context(TChart &chart);
    static const ChartContext &context(const TChart &chart);
    /// The chart's layout for its current size, font, settings and data.
    static const ChartLayout &layout(const TChart &chart);
};

} // namespace fpchart
