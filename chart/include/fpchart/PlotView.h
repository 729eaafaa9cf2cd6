// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/Range.h>

#include <QRectF>

namespace fpchart {

/// What a series needs of its chart to draw itself: the ranges shown on the
/// bottom (x) and left (y) axes, and the area they map onto, whose edges run
/// through the centres of the plot's outermost pixel columns and rows. The
/// lower end of x lies at the area's left edge and that of y at its bottom.
struct PlotView
{
    /// Where the ranges are drawn, in the painter's coordinates.
    QRectF area;
    /// The values shown across the area, from left to right.
    Range x {0, 1};
    /// The values shown up the area, from bottom to top.
    Range y {0, 1};
};

} // namespace fpchart
