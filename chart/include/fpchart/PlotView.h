#pragma once

#include <QRectF>

/// What a series needs of its chart to draw itself: the value ranges shown on
/// the bottom (x) and left (y) axes, and the area they map onto, whose edges
/// run through the centres of the plot's outermost pixel columns and rows.
struct PlotView
{
    QRectF area;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
};
