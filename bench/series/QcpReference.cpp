// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "QcpReference.h"

#include <qcustomplot.h>

#include <QImage>
#include <QVector>

namespace {

// Exposes the graph's own drawing.
class BenchGraph : public QCPGraph
{
public:
    using QCPGraph::QCPGraph;
    // Calls the graph's protected drawing steps directly, so no replot, layer or buffer is
    // involved.
    void drawInto(QCPPainter *painter)
    {
        applyDefaultAntialiasingHint(painter);
        draw(painter);
    }
};

} // namespace

struct QcpReference::Private
{
    QCustomPlot plot;
    BenchGraph *graph = nullptr;
    // Declared after plot, so it is destroyed first.
    std::unique_ptr<QCPPainter> painter;
};

QcpReference::QcpReference(const double *x, const double *y, std::size_t n, double xMin,
                           double xMax, double yMin, double yMax, QImage &image)
    : d(std::make_unique<Private>())
{
    d->plot.setViewport(QRect(QPoint(0, 0), image.size()));
    // With automatic margins left on, the replot below would replace the zero margins with room
    // for tick labels.
    d->plot.axisRect()->setAutoMargins(QCP::msNone);
    d->plot.axisRect()->setMargins(QMargins(0, 0, 0, 0));
    // The plot takes ownership through the axes, so the raw pointer is never deleted here.
    d->graph = new BenchGraph(d->plot.xAxis, d->plot.yAxis);
    d->graph->setPen(QPen(Qt::red));
    // The final true skips sorting, so x must already ascend.
    d->graph->setData(QVector<double>(x, x + n), QVector<double>(y, y + n), true);
    d->plot.xAxis->setRange(xMin, xMax);
    d->plot.yAxis->setRange(yMin, yMax);
    d->plot.replot(); // lays out the axis rect
    d->painter = std::make_unique<QCPPainter>(&image);
    d->painter->setClipRect(d->plot.axisRect()->rect());
}

QcpReference::~QcpReference()
{
    // Ends painting on the caller's image, which must therefore outlive this object.
    d->painter->end();
}

void QcpReference::paint()
{
    d->graph->drawInto(d->painter.get());
}

void QcpReference::append(double x, double y, double window)
{
    d->graph->addData(x, y);
    // Keys below x - window go: with whole-number x, window 4.5 and x = 10, the cut is 5.5 and 6
    // to 10 stay.
    d->graph->data()->removeBefore(x - window);
}

void QcpReference::setXRange(double xMin, double xMax)
{
    // No replot is needed, as the next paint() maps points through the axis's current range.
    d->plot.xAxis->setRange(xMin, xMax);
}

struct QcpWidgetReference::Private
{
    QCustomPlot plot;
};

QcpWidgetReference::QcpWidgetReference(const double *x, const double *y, std::size_t n)
    : d(std::make_unique<Private>())
{
    QCPGraph *graph = d->plot.addGraph();
    graph->setPen(QPen(Qt::red));
    graph->setData(QVector<double>(x, x + n), QVector<double>(y, y + n), true);
    graph->rescaleAxes();
    d->plot.setInteractions(QCP::iRangeZoom | QCP::iRangeDrag);
}

QcpWidgetReference::~QcpWidgetReference() = default;

QWidget &QcpWidgetReference::widget()
{
    return d->plot;
}
