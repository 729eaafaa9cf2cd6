// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// A live signal: a series that keeps only its latest points, fed every
// 16 ms, with the view scrolling along with the newest data. Zoom or pan
// and the view stays where you put it while the data runs on; Home goes
// back to following it.
//
//   fpchart-streaming [--window N] [--rate SAMPLES_PER_SECOND] [--self-test]
//
// With --self-test it works off screen: it streams a few seconds' worth of
// samples, checks that the series holds exactly its window and that the
// view follows the newest sample, zooms, checks that the view then stays,
// goes back and checks that it follows again, and exits with 0 if all held.
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QColor lineColor(214, 39, 40);

// A measured signal: a slow wave, a faster one beating with it, and noise.
double signal(double t, unsigned &noise)
{
    noise = noise * 1664525u + 1013904223u;
    const double n = double(noise >> 8) / double(1u << 24) - 0.5;
    return std::sin(2 * M_PI * 0.5 * t) + 0.3 * std::sin(2 * M_PI * 7.3 * t) + 0.05 * n;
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
    std::printf("streaming: %s: %s\n", what, ok ? "ok" : "FAILED");
    return ok;
}

/// The source: hands the samples due since the last call to the series.
struct Source
{
    TFastLineSeries *series = nullptr;
    double rate = 0; // samples a second
    long long sent = 0;
    unsigned noise = 1;

    void feed(long long due)
    {
        for (; sent < due; ++sent) {
            const double t = double(sent) / rate;
            series->addXY(t, signal(t, noise));
        }
    }
};

bool selfTest(TChart &chart, TFastLineSeries &series, Source &source, int window)
{
    // Three seconds of samples in 16 ms steps, as the timer would hand them.
    const long long perTick = std::llround(source.rate * 0.016);
    for (int tick = 1; tick <= 190; ++tick) {
        source.feed(tick * perTick);
        QCoreApplication::processEvents();
    }
    bool ok = check(series.count() == window, "the series holds exactly its window");
    const double last = double(source.sent - 1) / source.rate;
    const double first = double(source.sent - window) / source.rate;
    TChartAxis &x = *chart.bottomAxis();
    ok &= check(series.xValue(0) == first && series.xValue(window - 1) == last,
                "it holds the newest samples");
    ok &= check(x.automatic() && x.minimum() == first && x.maximum() == last,
                "the view shows them");
    ok &= check(linePixels(chart) >= 500, "the line is drawn");

    // A user zooms into the middle: new samples no longer move the view.
    const QRectF plot(chart.plotRect());
    chart.interaction()->zoomToBox(plot.adjusted(plot.width() / 3, 0, -plot.width() / 3, 0));
    const double from = x.minimum();
    const double to = x.maximum();
    for (int tick = 191; tick <= 220; ++tick) {
        source.feed(tick * perTick);
        QCoreApplication::processEvents();
    }
    ok &= check(!x.automatic() && x.minimum() == from && x.maximum() == to,
                "a zoomed view stays while samples arrive");
    // Home: the view follows the newest samples again.
    chart.interaction()->resetView();
    source.feed(221 * perTick);
    QCoreApplication::processEvents();
    ok &= check(x.automatic() && x.maximum() == double(source.sent - 1) / source.rate,
                "after going back it follows them again");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    bool test = false;
    long window = 200'000;
    double rate = 100'000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-test") == 0) {
            test = true;
        } else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            window = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
            rate = std::strtod(argv[++i], nullptr);
        } else {
            std::fprintf(stderr,
                         "usage: fpchart-streaming [--window N] [--rate SAMPLES_PER_SECOND] "
                         "[--self-test]\n");
            return 2;
        }
    }
    if (window < 100 || window > 100'000'000 || !(rate >= 100 && rate <= 1e9)) {
        std::fprintf(stderr,
                     "fpchart-streaming: --window takes 100 to 100000000, --rate 100 to "
                     "1e9\n");
        return 2;
    }
    if (test)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QWidget window_;
    window_.setWindowTitle(QStringLiteral("A live signal"));
    auto *layout = new QVBoxLayout(&window_);
    auto *chart = new TChart(&window_);
    chart->setTitleText({QStringLiteral("The latest %L1 samples").arg(window)});
    chart->setLegendVisible(false);
    auto *status = new QLabel(&window_);
    layout->addWidget(chart, 1);
    layout->addWidget(status);

    auto *series = new TFastLineSeries(chart);
    series->setTitle(QStringLiteral("signal"));
    series->setSeriesColor(lineColor);
    series->setLinePen(QPen(lineColor, 2));
    // The oldest sample goes as each new one arrives: memory stays that of
    // the window however long the stream runs.
    series->setMaximumCount(int(window));
    series->setParentChart(chart);

    Source source {series, rate};
    window_.resize(800, 500);
    window_.show();
    if (test) {
        const bool ok = selfTest(*chart, *series, source, int(window));
        std::printf("streaming: %s\n", ok ? "passed" : "FAILED");
        return ok ? 0 : 1;
    }

    // Samples arrive with the clock; the timer hands over those due.
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        source.feed(std::llround(double(clock.nsecsElapsed()) * 1e-9 * rate));
        status->setText(QStringLiteral("%L1 samples so far, %L2 shown, %L3 a second. %4")
                            .arg(source.sent)
                            .arg(series->count())
                            .arg(rate, 0, 'f', 0)
                            .arg(chart->bottomAxis()->automatic()
                                     ? QStringLiteral("Following the newest.")
                                     : QStringLiteral("Zoomed: Home follows the newest again.")));
    });
    timer.start(16);
    return app.exec();
}
