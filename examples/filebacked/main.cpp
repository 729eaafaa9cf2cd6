// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// A file of raw samples shown without reading it into memory: the file is
// mapped, its summary is built in the background with the progress shown in
// the plot, and the chart can be zoomed and read all the while. Close stops
// it at once.
//
//   fpchart-filebacked [FILE] [--float32] [--dx STEP] [--self-test]
//
// FILE holds little-endian float64 samples (float32 with --float32); sample
// k is shown at X = k * STEP. Without FILE the program writes a demo file of
// 400 million float32 samples (1.6 GB) to the temporary folder first and
// removes it on exit.
//
// With --self-test it works off screen with a small file of its own: it
// waits for the summary, checks the picture and the readout against the
// samples written, cuts the file short and checks that the chart says so
// and shows nothing, opens it again and closes it while it is being
// summarised, and exits with 0 if all held.
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

const QColor lineColor(44, 160, 44);

double signal(std::size_t k)
{
    const double t = double(k) * 1e-6;
    return std::sin(2 * M_PI * t) + 0.2 * std::sin(2 * M_PI * 37 * t) * std::cos(t);
}

/// Writes \a count float32 samples of the demo signal, little-endian.
/// \a goOn, if given, hears how far it is after each chunk and says whether
/// to go on.
bool writeDemo(const QString &path, std::size_t count, const std::function<bool(double)> &goOn = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<char> chunk;
    for (std::size_t k = 0; k < count;) {
        const std::size_t n = std::min<std::size_t>(count - k, 1 << 20);
        chunk.resize(n * 4);
        for (std::size_t i = 0; i < n; ++i, ++k) {
            const auto bits = std::bit_cast<std::uint32_t>(float(signal(k)));
            for (int b = 0; b < 4; ++b)
                chunk[i * 4 + std::size_t(b)] = char((bits >> (8 * b)) & 0xff);
        }
        if (file.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()))
            return false;
        if (goOn && !goOn(double(k) / double(count)))
            return false;
    }
    return true;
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
    std::printf("filebacked: %s: %s\n", what, ok ? "ok" : "FAILED");
    return ok;
}

bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

bool selfTest(TChart &chart, TFastLineSeries &series)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("samples.f32"));
    const std::size_t count = 3'000'000;
    bool ok = check(dir.isValid() && writeDemo(path, count), "a file of samples is written");
    ok &= check(series.openSampleFile(path, TFastLineSeries::SampleFormat::Float32, 0, 1e-6),
                "it opens");
    ok &= check(waitFor([&] { return series.loadProgress() == 1.0; }), "it is summarised");
    chart.repaint();
    ok &= check(series.count() == int(count), "every sample is shown");
    ok &= check(linePixels(chart) >= 1000, "the line is drawn");

    // The readout at a sample reads that sample as written.
    const std::size_t k = count / 3;
    const QPointF at(chart.bottomAxis()->mapToPixel(double(k) * 1e-6),
                     chart.leftAxis()->mapToPixel(double(float(signal(k)))));
    const auto hit = chart.interaction()->hitAt(at);
    ok &= check(hit && hit->y == double(float(signal(std::size_t(hit->index)))),
                "the readout reads the file's own values");

    // The file cut short under the mapping: a message, no points, no crash.
    ok &= check(QFile::resize(path, 4096), "the file is cut short");
    chart.repaint();
    QCoreApplication::processEvents();
    ok &= check(!series.errorString().isEmpty() && series.count() == 0,
                "the chart says so and shows nothing");
    std::printf("filebacked: the message: %s\n", qPrintable(series.errorString()));

    // Open a fresh file and close it while it is being summarised.
    ok &= check(writeDemo(path, 16'000'000), "a larger file is written");
    QElapsedTimer timer;
    timer.start();
    ok &= check(series.openSampleFile(path, TFastLineSeries::SampleFormat::Float32),
                "it opens again");
    series.clear();
    ok &= check(series.sampleFile().isEmpty() && series.count() == 0 && timer.elapsed() < 2000,
                "closing it while summarised is at once");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    bool test = false;
    bool floats = false;
    double dx = 1;
    QString path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-test") == 0) {
            test = true;
        } else if (std::strcmp(argv[i], "--float32") == 0) {
            floats = true;
        } else if (std::strcmp(argv[i], "--dx") == 0 && i + 1 < argc) {
            dx = std::strtod(argv[++i], nullptr);
        } else if (argv[i][0] != '-' && path.isEmpty()) {
            path = QString::fromLocal8Bit(argv[i]);
        } else {
            std::fprintf(
                stderr, "usage: fpchart-filebacked [FILE] [--float32] [--dx STEP] [--self-test]\n");
            return 2;
        }
    }
    if (test)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("A file of samples"));
    auto *layout = new QVBoxLayout(&window);
    auto *chart = new TChart(&window);
    chart->setLegendVisible(false);
    auto *bar = new QHBoxLayout;
    auto *status = new QLabel(&window);
    auto *close = new QPushButton(QStringLiteral("Close the file"), &window);
    bar->addWidget(status, 1);
    bar->addWidget(close);
    layout->addWidget(chart, 1);
    layout->addLayout(bar);

    auto *series = new TFastLineSeries(chart);
    series->setTitle(QStringLiteral("samples"));
    series->setSeriesColor(lineColor);
    series->setLinePen(QPen(lineColor, 2));
    series->setParentChart(chart);

    window.resize(900, 520);
    window.show();
    if (test) {
        const bool ok = selfTest(*chart, *series);
        std::printf("filebacked: %s\n", ok ? "passed" : "FAILED");
        return ok ? 0 : 1;
    }

    std::optional<QTemporaryDir> demo;
    if (path.isEmpty()) {
        demo.emplace();
        path = demo->filePath(QStringLiteral("demo.f32"));
        floats = true;
        dx = 1e-6;
        // Writing takes seconds: the window paints, and may be closed,
        // meanwhile.
        const auto goOn = [&](double done) {
            status->setText(QStringLiteral("Writing a demo file of 400 million samples: %1 %")
                                .arg(int(done * 100)));
            QCoreApplication::processEvents();
            return window.isVisible();
        };
        const bool written = demo->isValid() && writeDemo(path, 400'000'000, goOn);
        if (!window.isVisible())
            return 0;
        if (!written) {
            std::fprintf(stderr, "fpchart-filebacked: cannot write a demo file\n");
            return 1;
        }
    }
    chart->setTitleText({QFileInfo(path).fileName()});

    QElapsedTimer clock;
    QObject::connect(
        series, &TFastLineSeries::loadProgressChanged, status, [&clock, series, status](double f) {
            status->setText(f < 1
                                ? QStringLiteral("Summarising: %1 %").arg(int(f * 100))
                                : QStringLiteral("%L1 samples, summarised in %2 ms. Zoom, pan and "
                                                 "point at the line as you like.")
                                      .arg(series->count())
                                      .arg(clock.elapsed()));
        });
    QObject::connect(series, &TFastLineSeries::fileFailed, status,
                     [=](const QString &message) { status->setText(message); });
    QObject::connect(close, &QPushButton::clicked, series, [=] {
        series->clear();
        status->setText(QStringLiteral("Closed."));
    });
    clock.start();
    if (!series->openSampleFile(path,
                                floats ? TFastLineSeries::SampleFormat::Float32
                                       : TFastLineSeries::SampleFormat::Float64,
                                0, dx)) {
        status->setText(series->errorString());
    }
    return app.exec();
}
