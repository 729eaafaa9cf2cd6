// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The ways a series keeps large data, as a user sees them: evenly spaced X
// and a sample file show, read out and export exactly what the same points
// with explicit X do; a series with a maximum count scrolls with the newest
// points until the user takes the view; a file that fails says so.

#include "paint/ProgressPainter.h"

#include <fpchart/ChartExport.h>
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace fpchart;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// X of point k of an even spacing: the product and the sum each rounded,
/// written so that no compiler may fuse them.
double evenX(double x0, double dx, std::size_t k)
{
    volatile double product = static_cast<double>(k) * dx;
    return x0 + product;
}

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

std::unique_ptr<TChart> makeChart()
{
    auto chart = std::make_unique<TChart>();
    chart->resize(420, 300);
    chart->setView3D(false);
    return chart;
}

TFastLineSeries *addSeries(TChart &chart)
{
    auto *series = new TFastLineSeries(&chart);
    series->setTitle(QStringLiteral("S"));
    series->setSeriesColor(Qt::red);
    series->setParentChart(&chart);
    return series;
}

void wheel(TChart &chart, QPoint pos, int angle)
{
    QWheelEvent event(QPointF(pos), QPointF(chart.mapToGlobal(pos)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
}

/// Whether the two charts read out the same point, with the same text,
/// wherever the pointer is in the plot; returns how many places hit one.
int compareReadouts(TChart &a, TChart &b, bool *same)
{
    *same = true;
    int hits = 0;
    const QRect plot = a.plotRect();
    for (int y = plot.top(); y <= plot.bottom(); y += 4) {
        for (int x = plot.left(); x <= plot.right(); x += 9) {
            const auto ha = a.interaction()->hitAt(QPointF(x, y));
            const auto hb = b.interaction()->hitAt(QPointF(x, y));
            if (bool(ha) != bool(hb)) {
                *same = false;
                return hits;
            }
            if (!ha)
                continue;
            ++hits;
            if (ha->index != hb->index || bits(ha->x) != bits(hb->x) || bits(ha->y) != bits(hb->y)
                || ChartInteraction::readoutText(*ha) != ChartInteraction::readoutText(*hb)) {
                *same = false;
                return hits;
            }
        }
    }
    return hits;
}

/// Checks that two charts show, read out and export the same.
void compareCharts(TChart &a, TChart &b)
{
    QCOMPARE(a.grab().toImage(), b.grab().toImage());
    QCOMPARE(ChartExport::dataText(a, QLatin1Char(',')),
             ChartExport::dataText(b, QLatin1Char(',')));
    QCOMPARE(ChartExport::dataText(a, QLatin1Char('\t')),
             ChartExport::dataText(b, QLatin1Char('\t')));
    QCOMPARE(ChartExport::imageData(a, ChartExport::ImageFormat::Svg),
             ChartExport::imageData(b, ChartExport::ImageFormat::Svg));
    bool same = false;
    const int hits = compareReadouts(a, b, &same);
    QVERIFY2(same, "a readout differs");
    QVERIFY(hits > 0);
}

/// Writes \a values as little-endian samples, byte by byte.
template<typename T> bool writeSamples(const QString &path, const std::vector<T> &values)
{
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    QByteArray bytes;
    for (const T v : values) {
        const auto b = std::bit_cast<Bits>(v);
        for (std::size_t k = 0; k < sizeof(T); ++k)
            bytes.append(static_cast<char>((b >> (8 * k)) & 0xff));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace

class tst_SeriesStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evenMatchesExplicit_data();
    void evenMatchesExplicit();
    void ringScrollsWithTheNewest();
    void fileMatchesEven_data();
    void fileMatchesEven();
    void fileFailureShown();
    void fileProgressNeverAheadOfPoints();
    void fileRefusedKeepsPoints();
    void progressBar();
};

void tst_SeriesStorage::evenMatchesExplicit_data()
{
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("dx");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("bulk");
    QTest::newRow("tenths, few, one at a time") << 0.0 << 0.1 << 300 << 0 << false;
    QTest::newRow("thirds, dense, in bulk") << -7.25 << 1.0 / 3 << 120000 << 0 << true;
    QTest::newRow("a ring, one at a time") << 1e3 << 0.25 << 50000 << 20000 << false;
    QTest::newRow("a ring, in bulk") << -1e-3 << 1e-7 << 90000 << 30000 << true;
}

// The same points with X evenly spaced and with X given: the same picture,
// before and after zooming, the same readout everywhere and the same export.
void tst_SeriesStorage::evenMatchesExplicit()
{
    QFETCH(double, x0);
    QFETCH(double, dx);
    QFETCH(int, count);
    QFETCH(int, maximum);
    QFETCH(bool, bulk);
    const auto n = static_cast<std::size_t>(count);
    std::vector<double> y(n);
    for (std::size_t k = 0; k < n; ++k) {
        y[k] = std::sin(double(k) * 0.013) * (1 + double(k % 11) * 0.02);
        if (!bulk && k % 97 == 40)
            y[k] = kNaN; // breaks in the line
    }
    auto evenChart = makeChart();
    TFastLineSeries *even = addSeries(*evenChart);
    even->setMaximumCount(maximum);
    QVERIFY(even->setEvenX(x0, dx));
    auto explicitChart = makeChart();
    TFastLineSeries *given = addSeries(*explicitChart);
    given->setMaximumCount(maximum);
    std::vector<double> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = evenX(x0, dx, k);
    if (bulk) {
        QVERIFY(even->addY(y));
        QVERIFY(given->addXY(x, y));
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            even->addY(y[k]);
            given->addXY(x[k], y[k]);
        }
    }
    QVERIFY(even->isEvenX());
    const int kept = maximum > 0 ? maximum : count;
    QCOMPARE(even->count(), kept);
    QCOMPARE(given->count(), kept);
    for (int i = 0; i < kept; i += 1 + i / 5) {
        const std::size_t k = n - std::size_t(kept) + std::size_t(i);
        QCOMPARE(bits(even->xValue(i)), bits(x[k]));
        QCOMPARE(bits(even->yValue(i)), bits(y[k]));
    }

    compareCharts(*evenChart, *explicitChart);
    // Zoomed in, the visible stretch is found from the spacing instead of a
    // search of the X values.
    for (TChart *c : {evenChart.get(), explicitChart.get()})
        wheel(*c, c->plotRect().center() + QPoint(37, 0), 600);
    QVERIFY(!evenChart->bottomAxis()->automatic());
    compareCharts(*evenChart, *explicitChart);
}

// With a maximum count and automatic axes the chart shows the last points,
// exactly as a chart holding only them; once the user zooms, new points no
// longer move the view.
void tst_SeriesStorage::ringScrollsWithTheNewest()
{
    auto chart = makeChart();
    TFastLineSeries *series = addSeries(*chart);
    series->setMaximumCount(1000);
    auto yOf = [](int i) { return std::sin(i * 0.05) + 0.001 * (i % 7); };
    for (int i = 0; i < 5000; ++i)
        series->addXY(i * 0.5, yOf(i));
    QCOMPARE(series->count(), 1000);
    QCOMPARE(chart->bottomAxis()->minimum(), 2000.0);
    QCOMPARE(chart->bottomAxis()->maximum(), 2499.5);

    auto reference = makeChart();
    TFastLineSeries *last = addSeries(*reference);
    for (int i = 4000; i < 5000; ++i)
        last->addXY(i * 0.5, yOf(i));
    QCOMPARE(chart->grab().toImage(), reference->grab().toImage());

    // One more point scrolls the view by one step.
    series->addXY(2500, yOf(5000));
    QCOMPARE(chart->bottomAxis()->minimum(), 2000.5);
    QCOMPARE(chart->bottomAxis()->maximum(), 2500.0);

    wheel(*chart, chart->plotRect().center(), 240);
    const double from = chart->bottomAxis()->minimum();
    const double to = chart->bottomAxis()->maximum();
    QVERIFY(to - from < 499);
    for (int i = 5001; i < 5400; ++i)
        series->addXY(i * 0.5, yOf(i));
    QCOMPARE(series->count(), 1000);
    QCOMPARE(chart->bottomAxis()->minimum(), from);
    QCOMPARE(chart->bottomAxis()->maximum(), to);
}

void tst_SeriesStorage::fileMatchesEven_data()
{
    QTest::addColumn<bool>("floats");
    QTest::addColumn<int>("count");
    QTest::newRow("float64") << false << 400000;
    QTest::newRow("float32") << true << 700;
}

// A sample file, once summarised, shows, reads out and exports what an
// evenly spaced series of the same values does.
void tst_SeriesStorage::fileMatchesEven()
{
    QFETCH(bool, floats);
    QFETCH(int, count);
    const auto n = static_cast<std::size_t>(count);
    std::vector<double> v(n);
    for (std::size_t k = 0; k < n; ++k) {
        v[k] = std::cos(double(k) * 3e-6) + 0.05 * std::sin(double(k) * 0.7);
        if (k % 100003 == 9)
            v[k] = kNaN;
        if (floats)
            v[k] = double(float(v[k]));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("samples.raw"));
    QVERIFY(floats ? writeSamples(path, std::vector<float>(v.begin(), v.end()))
                   : writeSamples(path, v));

    auto fileChart = makeChart();
    TFastLineSeries *file = addSeries(*fileChart);
    QSignalSpy progress(file, &TFastLineSeries::loadProgressChanged);
    QVERIFY(file->openSampleFile(path,
                                 floats ? TFastLineSeries::SampleFormat::Float32
                                        : TFastLineSeries::SampleFormat::Float64,
                                 -5, 0.125));
    QCOMPARE(file->sampleFile(), path);
    QTRY_COMPARE_WITH_TIMEOUT(file->loadProgress(), 1.0, 20000);
    QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toDouble() == 1.0);
    QVERIFY(file->errorString().isEmpty());
    QCOMPARE(file->count(), count);

    auto evenChart = makeChart();
    TFastLineSeries *even = addSeries(*evenChart);
    QVERIFY(even->setEvenX(-5, 0.125));
    for (const double value : v)
        even->addY(value);
    compareCharts(*fileChart, *evenChart);
    for (TChart *c : {fileChart.get(), evenChart.get()})
        wheel(*c, c->plotRect().center() - QPoint(51, 0), 720);
    compareCharts(*fileChart, *evenChart);
}

// A file cut short while shown: the series says why, in the plot and by a
// signal, shows no points, and closes cleanly.
void tst_SeriesStorage::fileFailureShown()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shrinks.raw"));
    std::vector<double> v(200000);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = std::sin(double(k) * 1e-4);
    QVERIFY(writeSamples(path, v));
    auto chart = makeChart();
    TFastLineSeries *series = addSeries(*chart);
    QSignalSpy failed(series, &TFastLineSeries::fileFailed);
    QVERIFY(series->openSampleFile(path, TFastLineSeries::SampleFormat::Float64));
    QTRY_COMPARE_WITH_TIMEOUT(series->loadProgress(), 1.0, 20000);
    const QImage shown = chart->grab().toImage();

    QVERIFY(::truncate(QFile::encodeName(path).constData(), 1000) == 0);
    const QImage broken = chart->grab().toImage(); // each frame checks the file
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY2(series->errorString().contains(QLatin1String("shrinks.raw")),
             qPrintable(series->errorString()));
    QCOMPARE(failed.at(0).at(0).toString(), series->errorString());
    QCOMPARE(series->count(), 0);
    QVERIFY(broken != shown);
    // The message is in the plot: it differs from the same chart empty.
    series->clear();
    QVERIFY(series->sampleFile().isEmpty());
    QVERIFY(series->errorString().isEmpty());
    QVERIFY(chart->grab().toImage() != broken);
    QCOMPARE(failed.size(), 1);
}

// How far a file is summarised never runs ahead of the points the series
// shows, even with no event loop running to take them in: once it says 1,
// every sample is there.
void tst_SeriesStorage::fileProgressNeverAheadOfPoints()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.raw"));
    // A few of the builder's chunks, so that it is seen part of the way.
    const std::size_t n = 3 * (std::size_t(1) << 20) + 1000;
    std::vector<float> v(n);
    for (std::size_t k = 0; k < n; ++k)
        v[k] = float(std::sin(double(k) * 1e-5));
    QVERIFY(writeSamples(path, v));
    auto chart = makeChart();
    TFastLineSeries *series = addSeries(*chart);
    QVERIFY(series->openSampleFile(path, TFastLineSeries::SampleFormat::Float32));
    const QDeadlineTimer deadline(20000);
    double progress = 0;
    while (progress < 1 && !deadline.hasExpired()) {
        progress = series->loadProgress();
        const int shown = series->count();
        QVERIFY2(progress * double(n) <= shown + 0.5,
                 qPrintable(QStringLiteral("progress %1 with %2 of %3 samples shown")
                                .arg(progress)
                                .arg(shown)
                                .arg(n)));
    }
    QCOMPARE(progress, 1.0);
    QCOMPARE(series->count(), int(n));
}

// A file that cannot be shown is refused with the reason, and the series
// keeps the points it had.
void tst_SeriesStorage::fileRefusedKeepsPoints()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.raw"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(13, '\1'));
    f.close();
    auto chart = makeChart();
    TFastLineSeries *series = addSeries(*chart);
    for (int i = 0; i < 3; ++i)
        series->addXY(i, i * i);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("odd\\.raw")));
    QVERIFY(!series->openSampleFile(path, TFastLineSeries::SampleFormat::Float64));
    QVERIFY(series->errorString().contains(QLatin1String("odd.raw")));
    QCOMPARE(series->count(), 3);
    QVERIFY(series->sampleFile().isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("spacing")));
    QVERIFY(!series->openSampleFile(path, TFastLineSeries::SampleFormat::Float32, 0, 0));
    QCOMPARE(series->count(), 3);
}

// The progress bar runs along the bottom of the plot: filled to the
// fraction in the bar's colour, the rest of the track faint.
void tst_SeriesStorage::progressBar()
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect plot(20, 10, 200, 150);
    FileStatus status;
    status.progress = 0.25;
    status.bar = QColor(0, 0, 255);
    status.text = Qt::black;
    {
        QPainter painter(&image);
        paintFileStatus(painter, plot, status);
    }
    const int row = plot.bottom();
    for (int x = plot.left(); x < plot.left() + 50; ++x)
        QCOMPARE(image.pixel(x, row), qRgb(0, 0, 255));
    for (int x = plot.left() + 50; x <= plot.right(); ++x) {
        const QRgb p = image.pixel(x, row);
        QVERIFY(qBlue(p) == 255 && qRed(p) > 150 && qRed(p) < 255);
    }
    // Nothing outside the plot, nothing without a status.
    QCOMPARE(image.pixel(plot.right() + 1, row), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(plot.left(), plot.bottom() + 1), qRgb(255, 255, 255));
    QImage untouched(image.size(), QImage::Format_RGB32);
    untouched.fill(Qt::white);
    QImage again = untouched;
    {
        QPainter painter(&again);
        paintFileStatus(painter, plot, FileStatus {});
    }
    QCOMPARE(again, untouched);
}

QTEST_MAIN(tst_SeriesStorage)
#include "tst_seriesstorage.moc"
