// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "model/Points.h"

#include <fpchart/PlotView.h>

#include <QPen>

class QPainter;

namespace fpchart {

/// How the runs of a dense line reach a raster device.
enum class Rasterise {
    /// Written into the image's pixels where that gives what QPainter would.
    Direct,
    /// Drawn through QPainter throughout: the reference the direct writes
    /// are held to.
    Painter,
};

/// Draws the points as one line in \a pen. Values map into \a view's area;
/// the line is clipped to it grown by half a pixel, so that a line along its
/// edge keeps its full width. When the visible points outnumber the device
/// pixel columns of the plot, the line is drawn without antialiasing and each
/// column is reduced: on a raster device with a solid line one device pixel
/// wide, to a vertical run of pixels from its highest point to its lowest,
/// joined to its neighbours; otherwise to its first, lowest, highest and last
/// point. With fewer points every point is drawn, antialiased.
void paintLine(QPainter &painter, const PlotView &view, const Points &points, const QPen &pen,
               Rasterise rasterise = Rasterise::Direct);

} // namespace fpchart
