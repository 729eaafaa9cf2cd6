#pragma once

#include <QPen>
#include <QRgb>

#include <cstddef>
#include <utility>

class QPainter;
class QRectF;

/// Painting of a line series, kept apart from the series' storage so it can
/// be exercised on raw arrays.
namespace fastline {

class MinMaxPyramid;

/// A read-only view of a series' points.
struct Points
{
    const double *x = nullptr;
    const double *y = nullptr;
    std::size_t count = 0;
    /// True when x is non-decreasing: enables the visible-range search and the
    /// per-column reduction.
    bool ascending = false;
    /// Sorted indices of the points whose y is not finite.
    const std::size_t *breaks = nullptr;
    std::size_t breakCount = 0;
    /// Sorted (index, colour) pairs of the points with their own colour; the
    /// colour is that of the segment ending at the point.
    const std::pair<std::size_t, QRgb> *colors = nullptr;
    std::size_t colorCount = 0;
    /// Extremes of y per block, or nullptr: a dense column then reads every
    /// point it holds. The picture is the same either way.
    const MinMaxPyramid *pyramid = nullptr;
};

/// How stored values become plot coordinates: shown value = stored value ×
/// multiplier, and [xMin, xMax] × [yMin, yMax] of shown values fills the plot.
struct View
{
    double xMultiplier = 1;
    double yMultiplier = 1;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
};

/// How the runs of a dense line reach a raster device.
enum class Rasterise {
    /// Written into the image's pixels where that gives what QPainter would.
    Direct,
    /// Drawn through QPainter throughout: the reference the direct writes
    /// are held to.
    Painter,
};

/// Draws the points as one line in \a pen. Values map into \a plotArea; the
/// line is clipped to it grown by half a pixel, so that a line along its edge
/// keeps its full width. When the visible points outnumber the device pixel
/// columns of the plot, the line is drawn without antialiasing and each
/// column is reduced: on a raster device with a solid line one device pixel
/// wide, to a vertical run of pixels from its highest point to its lowest,
/// joined to its neighbours; otherwise to its first, lowest, highest and last
/// point. With fewer points every point is drawn, antialiased.
void paint(QPainter &painter, const QRectF &plotArea, const Points &points, const View &view,
           const QPen &pen, Rasterise rasterise = Rasterise::Direct);

/// The lowest and highest of \a n > 0 values, all finite.
std::pair<double, double> minMax(const double *values, std::size_t n);

} // namespace fastline
