// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

/// The chart library's own types and functions. The chart's classes that a
/// form names (TChart and its parts, TFastLineSeries, TChartValueList) are
/// global, so that .ui files and code written for them keep their names.
namespace fpchart {

/// The values from min to max, both included, along one axis.
struct Range
{
    /// The ends, in the axis' values.
    ///@{
    double min = 0;
    double max = 0;
    ///@}

    friend bool operator==(const Range &, const Range &) = default;
};

/// Where a set of points lies: the lowest and highest of their finite X
/// and Y values.
struct Extents
{
    /// The extents along X and along Y.
    ///@{
    Range x;
    Range y;
    ///@}
    /// Whether some point has a finite Y; without one, x and y say nothing
    /// a chart can use.
    bool valid = false;

    friend bool operator==(const Extents &, const Extents &) = default;
};

} // namespace fpchart
