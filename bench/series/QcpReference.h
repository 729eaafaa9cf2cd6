// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <memory>

class QImage;
class QWidget;

/// QCustomPlot's graph on given data, drawn into an image: the reference the
/// fast-line series is measured against. Kept in its own file because
/// QCustomPlot's header needs Qt's keywords, which this project turns off.
class QcpReference
{
public:
    /// Maps [xMin, xMax] x [yMin, yMax] onto the whole of \a image.
    QcpReference(const double *x, const double *y, std::size_t n, double xMin, double xMax,
                 double yMin, double yMax, QImage &image);
    ~QcpReference();
    QcpReference(const QcpReference &) = delete;
    QcpReference &operator=(const QcpReference &) = delete;

    /// Draws the graph only (no axes, no plot buffers), as QCustomPlot draws
    /// it during a replot.
    void paint();

    /// Appends one point with addData() and drops those more than \a window
    /// before it with removeBefore(), as a streaming display keeps a window.
    void append(double x, double y, double window);
    /// Shows [xMin, xMax] from now on.
    void setXRange(double xMin, double xMax);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// A QCustomPlot widget of its default look (axes, grid, tick labels) with
/// one graph of the given points and wheel zoom on: the reference for a
/// whole-widget wheel step.
class QcpWidgetReference
{
public:
    QcpWidgetReference(const double *x, const double *y, std::size_t n);
    ~QcpWidgetReference();
    QcpWidgetReference(const QcpWidgetReference &) = delete;
    QcpWidgetReference &operator=(const QcpWidgetReference &) = delete;

    QWidget &widget();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
