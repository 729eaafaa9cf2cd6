// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// What sets fpchart apart: a series of ten million points that draws as
// fast as one of a thousand, with the readout, zoom and pan every chart has.
// Point at the curve to read a sample; drag a box towards the lower right
// to zoom into it; the wheel zooms about the pointer, the middle button (or
// Ctrl with the left one) moves the view; Home or a double-click goes back.
//
//   fpchart-large-series [--points N] [--self-test]
//
// With --self-test it works off screen: it draws the whole series, zooms
// twice into a narrow box about the middle and reads the point under the
// curve there, checks each step and exits with 0 if all were right.
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const QColor lineColor(31, 119, 180);

// A slow wave carrying a fast one that fades: in the whole view the fast
// one is a band, zoomed in it is a curve.
double signal(double x)
{
    return std::sin(x) + 0.25 * std::sin(57.3 * x) * std::exp(-x / 40);
}

// Pixels of exactly the line's colour inside the plot area.
int linePixels(TChart &chart)
{
    const QImage picture = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = picture.devicePixelRatio();
    const QRect plot = chart.plotRect().adjusted(-1, -1, 1, 1);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == lineColor
                && plot.contains(QPoint(int(x / ratio), int(y / ratio))))
                ++count;
    return count;
}

bool check(bool ok, const char *what)
{
    std::printf("large-series: %s: %s\n", what, ok ? "ok" : "FAILED");
    return ok;
}

// Zooms as a user drags a box: one a few pixels wide about the middle of
// the plot and as high as the plot, so only X zooms in.
bool zoomIntoMiddle(TChart &chart, double *middle)
{
    TChartAxis &x = *chart.bottomAxis();
    const double before = x.maximum() - x.minimum();
    const QRectF plot(chart.plotRect());
    const QRectF box(plot.center().x() - 2, plot.top(), 4, plot.height());
    *middle = x.mapFromPixel(plot.center().x());
    chart.interaction()->zoomToBox(box);
    QCoreApplication::processEvents();
    const double after = x.maximum() - x.minimum();
    return after > 0 && after * 20 < before && x.minimum() < *middle && *middle < x.maximum();
}

// Draws, zooms and reads as a user would, and checks what comes out.
bool selfTest(TChart &chart, TFastLineSeries &series)
{
    QCoreApplication::processEvents();
    bool ok = check(linePixels(chart) >= 1000, "the whole series is drawn");

    TChartAxis &x = *chart.bottomAxis();
    const double width = x.maximum() - x.minimum();
    double middle = 0;
    ok &= check(zoomIntoMiddle(chart, &middle) && zoomIntoMiddle(chart, &middle),
                "two narrow boxes zoom into the middle");
    const double shown = (x.maximum() - x.minimum()) / width * double(series.count());
    std::printf("large-series: zoomed %.0f-fold, about %.0f points in view\n",
                width / (x.maximum() - x.minimum()), shown);
    ok &= check(linePixels(chart) >= 200, "the zoomed curve is drawn");

    // The point nearest to the middle of the view, and where it is drawn.
    const double step = series.xValue(1) - series.xValue(0);
    const int k = int(std::lround((middle - series.xValue(0)) / step));
    const QPointF at(x.mapToPixel(series.xValue(k)),
                     chart.leftAxis()->mapToPixel(series.yValue(k)));
    const std::optional<fpchart::ChartInteraction::Hit> hit = chart.interaction()->hitAt(at);
    ok &= check(hit && hit->series == &series, "the readout finds the series under the curve");
    if (hit) {
        // Zoomed in this far, neighbouring points lie a pixel or more apart.
        ok &= check(std::abs(hit->index - k) <= 3, "it reads the point drawn there");
        ok &= check(hit->x == series.xValue(hit->index) && hit->y == series.yValue(hit->index),
                    "it reads that point's own values");
        ok &= check(fpchart::ChartInteraction::readoutText(*hit).startsWith(series.title()),
                    "its text names the series");
    }
    return ok;
}

QString rangeText(const TChartAxis &axis)
{
    return QString::number(axis.minimum(), 'g', 8) + QStringLiteral(" to ")
        + QString::number(axis.maximum(), 'g', 8);
}

} // namespace

int main(int argc, char **argv)
{
    bool test = false;
    long points = 10'000'000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-test") == 0) {
            test = true;
        } else if (std::strcmp(argv[i], "--points") == 0 && i + 1 < argc) {
            points = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: fpchart-large-series [--points N] [--self-test]\n");
            return 2;
        }
    }
    if (points < 1000 || points > 200'000'000) {
        std::fprintf(stderr, "fpchart-large-series: --points takes 1000 to 200000000\n");
        return 2;
    }
    if (test)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("A large series"));
    auto *layout = new QVBoxLayout(&window);
    auto *chart = new TChart(&window);
    chart->setTitleText({QStringLiteral("%L1 points").arg(points)});
    chart->setLegendVisible(false);
    auto *status = new QLabel(&window);
    layout->addWidget(chart, 1);
    layout->addWidget(status);

    auto *series = new TFastLineSeries(chart);
    series->setTitle(QStringLiteral("signal"));
    series->setSeriesColor(lineColor);
    series->setLinePen(QPen(lineColor, 2));
    series->setParentChart(chart);

    QElapsedTimer timer;
    timer.start();
    const auto n = std::size_t(points);
    std::vector<double> xs(n);
    std::vector<double> ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = 100.0 * double(i) / double(n - 1);
        ys[i] = signal(xs[i]);
    }
    // One call hands the whole series over: no per-point signal or repaint.
    series->addXY(xs, ys);
    const qint64 loaded = timer.elapsed();

    const auto showView = [=] {
        status->setText(QStringLiteral("Loaded in %1 ms. Showing x %2, y %3. "
                                       "Drag a box to zoom, wheel, Home to go back.")
                            .arg(loaded)
                            .arg(rangeText(*chart->bottomAxis()), rangeText(*chart->leftAxis())));
    };
    QObject::connect(chart, &TChart::changed, status, showView);
    showView();

    window.resize(800, 500);
    window.show();
    if (!test)
        return app.exec();
    const bool ok = selfTest(*chart, *series);
    std::printf("large-series: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
