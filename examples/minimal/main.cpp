// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The least a program needs to show a chart of its own: a window with one
// chart panel and one line series of a few points.
//
// Run with --self-test, it draws the window once off screen, looks for the
// line's colour in the picture and exits with 0 if it is there.
#include <fpchart/TChart.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QImage>
#include <QPen>

#include <cstdio>
#include <cstring>

namespace {

const QColor lineColor(192, 16, 32);

// Pixels of exactly the line's colour in the picture the chart paints of
// itself: inside the plot area, and anywhere else but the legend's swatch.
struct Count
{
    int inside = 0;
    int outside = 0;
};

Count linePixels(TChart &chart)
{
    const QImage picture = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = picture.devicePixelRatio();
    const QRect plot = chart.plotRect().adjusted(-1, -1, 1, 1);
    const QRect legend = chart.legendRect();
    Count count;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) != lineColor)
                continue;
            const QPoint at(int(x / ratio), int(y / ratio));
            if (plot.contains(at))
                ++count.inside;
            else if (!legend.contains(at))
                ++count.outside;
        }
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    const bool selfTest = argc > 1 && std::strcmp(argv[1], "--self-test") == 0;
    if (selfTest)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TChart chart;
    chart.setWindowTitle(QStringLiteral("A minimal chart"));
    chart.setTitleText({QStringLiteral("Five points")});
    chart.resize(480, 320);

    // The series belongs to the chart's object tree and draws in the chart.
    auto *series = new TFastLineSeries(&chart);
    series->setTitle(QStringLiteral("y"));
    series->setSeriesColor(lineColor);
    series->setLinePen(QPen(lineColor, 2));
    series->setParentChart(&chart);
    const double values[] = {1.0, 3.0, 2.0, 5.0, 4.0};
    for (int i = 0; i < 5; ++i)
        series->addXY(i, values[i]);

    chart.show();
    if (!selfTest)
        return app.exec();

    QCoreApplication::processEvents();
    const Count count = linePixels(chart);
    // A line through five points across a plot some 300 pixels wide, 2
    // pixels thick, colours hundreds of pixels; it is clipped to the plot.
    const bool drawn = count.inside >= 200 && count.outside == 0;
    std::printf("minimal: %d pixels of the line's colour in the plot area, %d elsewhere: %s\n",
                count.inside, count.outside, drawn ? "passed" : "FAILED");
    return drawn ? 0 : 1;
}
