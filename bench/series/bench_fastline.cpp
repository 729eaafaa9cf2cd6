// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Loading and painting one fast-line series of N points into a 1000 x 600
// image, side by side with references on the same data:
//   read floor    a plain loop reading every x and y once: no painter can
//                 look at every point faster;
//   naive         every point mapped and drawn with one antialiased
//                 QPainter::drawPolyline;
//   QCustomPlot   its graph with the default adaptive sampling (built only
//                 when the library is found);
//   vectors       push_back of each point into two std::vector<double>, the
//                 reference for loading, and a bulk copy into two vectors;
//   fill          one QImage::fill of the whole image, the floor of any frame.
// Frames are timed over the whole X range and zoomed to a tenth and a
// thousandth of it; loading one point at a time and in bulk, alone and into
// the shown main window. After the usual table come summaries of ratios and,
// last, one line with the ratios the series is held to.
//
// Sizes run from 1e3 to 1e7; FASTLINE_BENCH_MAX_N=100000000 in the
// environment, or --fastline_max_n=100000000, raises the cap.

#include "model/DoubleArray.h"
#include "model/MinMaxPyramid.h"
#include "paint/LinePainter.h"
#include "window/Unit1.h"

#include <fpchart/TChart.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#if defined(FP_HAVE_QCUSTOMPLOT)
#include "QcpReference.h"
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace fpchart;

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 600;
constexpr double kYMin = -1.25;
constexpr double kYMax = 1.25;

// Values map onto pixel centres, as the chart maps them.
const QRectF kArea(0.5, 0.5, kWidth - 1, kHeight - 1);

struct Data
{
    std::vector<double> x;
    std::vector<double> y;
};

// Three periods of a sine with a little noise, as a measured signal looks:
// each pixel column holds a short vertical run of the curve.
const Data &data(std::size_t n)
{
    static std::map<std::size_t, std::unique_ptr<Data>> cache;
    auto &slot = cache[n];
    if (!slot) {
        slot = std::make_unique<Data>();
        slot->x.resize(n);
        slot->y.resize(n);
        std::uint64_t state = 0x9e3779b97f4a7c15u;
        for (std::size_t i = 0; i < n; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const double noise = double(state >> 11) * 0x1p-53 * 2 - 1;
            const double t = double(i) / double(n);
            slot->x[i] = 10 * t;
            slot->y[i] = std::sin(6 * M_PI * t) + 0.05 * noise;
        }
    }
    return *slot;
}

std::size_t count(const benchmark::State &state)
{
    return static_cast<std::size_t>(state.range(0));
}

QImage makeImage()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

struct Memory
{
    double mapped = 0; // address space
    double resident = 0;
};

Memory memory()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    const auto page = double(sysconf(_SC_PAGESIZE));
    return {double(size) * page, double(resident) * page};
}

void fill(TFastLineSeries &series, const Data &d)
{
    const std::size_t n = d.x.size();
    for (std::size_t i = 0; i < n; ++i)
        series.addXY(d.x[i], d.y[i]);
}

void BM_ReadFloor(benchmark::State &state)
{
    const Data &d = data(count(state));
    const std::size_t n = d.x.size();
    const double *x = d.x.data();
    const double *y = d.y.data();
    for (auto _ : state) {
        // Four sums so the loop waits on memory, not on one add chain.
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        std::size_t i = 0;
        for (; i + 2 <= n; i += 2) {
            s0 += x[i];
            s1 += y[i];
            s2 += x[i + 1];
            s3 += y[i + 1];
        }
        for (; i < n; ++i)
            s0 += x[i] + y[i];
        benchmark::DoNotOptimize(s0 + s1 + s2 + s3);
    }
}

/// The X range shown: the whole data, or a part of it of \a zoom its width
/// around a point that cuts the pyramid's blocks at both ends.
PlotView view(const Data &d, double zoom)
{
    const double lo = d.x.front();
    const double hi = d.x.back();
    if (zoom <= 1)
        return {kArea, {lo, hi}, {kYMin, kYMax}};
    const double width = (hi - lo) / zoom;
    const double centre = lo + 0.4321 * (hi - lo);
    return {kArea, {centre - width / 2, centre + width / 2}, {kYMin, kYMax}};
}

double zoomOf(const benchmark::State &state)
{
    return static_cast<double>(state.range(1));
}

void BM_Fill(benchmark::State &state)
{
    QImage image = makeImage();
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}

/// The series' frames at \a zoom, its line \a penWidth pixels wide (0: the
/// default pen).
void paintSeries(benchmark::State &state, double zoom, double penWidth)
{
    const Data &d = data(count(state));
    TFastLineSeries series;
    series.addXY(d.x, d.y);
    if (penWidth > 0) {
        QPen pen = series.linePen();
        pen.setWidthF(penWidth);
        series.setLinePen(pen);
    }
    const PlotView v = view(d, zoom);
    QImage image = makeImage();
    QPainter painter(&image);
    for (auto _ : state)
        series.draw(painter, v);
}

void BM_PaintSeries(benchmark::State &state)
{
    paintSeries(state, zoomOf(state), 0);
}

// The whole range in a pen 2 pixels wide, as a bolder line, or the default
// pen on a screen of twice the pixels, draws it: Qt strokes such a line.
void BM_PaintSeriesWide(benchmark::State &state)
{
    paintSeries(state, 1, 2);
}

Points pointsOf(const Data &d, const MinMaxPyramid *pyramid)
{
    Points points;
    points.x = d.x.data();
    points.y = d.y.data();
    points.count = d.x.size();
    points.ascending = true;
    points.pyramid = pyramid;
    return points;
}

// The whole-range frame with its columns drawn through QPainter instead of
// written into the image: what the direct writes save.
void BM_PaintSeriesViaPainter(benchmark::State &state)
{
    const Data &d = data(count(state));
    MinMaxPyramid pyramid;
    pyramid.extend(d.y.data(), d.y.size());
    const PlotView v = view(d, 1);
    QImage image = makeImage();
    QPainter painter(&image);
    const QPen pen(Qt::red);
    for (auto _ : state)
        paintLine(painter, v, pointsOf(d, &pyramid), pen, Rasterise::Painter);
}

void BM_PaintNaive(benchmark::State &state)
{
    const Data &d = data(count(state));
    const std::size_t n = d.x.size();
    std::vector<QPointF> points(n);
    QImage image = makeImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red));
    painter.setClipRect(kArea);
    const double kx = kArea.width() / (d.x.back() - d.x.front());
    const double ky = kArea.height() / (kYMax - kYMin);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            points[i] = QPointF(kArea.left() + (d.x[i] - d.x.front()) * kx,
                                kArea.bottom() - (d.y[i] - kYMin) * ky);
        painter.drawPolyline(points.data(), static_cast<int>(n));
    }
}

#if defined(FP_HAVE_QCUSTOMPLOT)
void BM_PaintQCustomPlot(benchmark::State &state)
{
    const Data &d = data(count(state));
    QImage image = makeImage();
    QcpReference qcp(d.x.data(), d.y.data(), d.x.size(), d.x.front(), d.x.back(), kYMin, kYMax,
                     image);
    for (auto _ : state)
        qcp.paint();
}
#endif

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_LoadSeries(benchmark::State &state)
{
    const Data &d = data(count(state));
    for (auto _ : state) {
        TFastLineSeries series;
        fill(series, d);
        benchmark::DoNotOptimize(series.count());
    }
    // Memory of one loaded series, outside the timing. Meaningful from some
    // 10^5 points on, where the arrays have mappings of their own.
    const Memory before = memory();
    {
        TFastLineSeries series;
        fill(series, d);
        const Memory after = memory();
        const auto n = double(d.x.size());
        state.counters["resident_B_per_point"] = (after.resident - before.resident) / n;
        state.counters["mapped_B_per_point"] = (after.mapped - before.mapped) / n;
    }
}

/// The points of \a d in the order given by \a order, as pairs.
std::vector<std::pair<double, double>> arrivals(const Data &d, bool descending)
{
    const std::size_t n = d.x.size();
    std::vector<std::pair<double, double>> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {d.x[i], d.y[i]};
    if (descending) {
        std::reverse(out.begin(), out.end());
    } else {
        // A fixed shuffle, the same on every run.
        std::uint64_t state = 0x2545f4914f6cdd1du;
        for (std::size_t i = n; i > 1; --i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            std::swap(out[i - 1], out[(state >> 33) % i]);
        }
    }
    return out;
}

// The same points one at a time in descending X, and in a random order, into
// a series that keeps them in ascending X: each arrives before, or among, the
// points already there.
void loadInOrder(benchmark::State &state, bool descending)
{
    const auto points = arrivals(data(count(state)), descending);
    for (auto _ : state) {
        TFastLineSeries series;
        for (const auto &[x, y] : points)
            series.addXY(x, y);
        // A read: whatever the series put off must be done by now.
        benchmark::DoNotOptimize(series.xValue(0));
    }
}

void BM_LoadSeriesDescending(benchmark::State &state)
{
    loadInOrder(state, true);
}

void BM_LoadSeriesRandom(benchmark::State &state)
{
    loadInOrder(state, false);
}

// Evenly spaced X, one point at a time with addY(): the resident memory of a
// series that keeps no X values.
void BM_LoadSeriesEven(benchmark::State &state)
{
    const Data &d = data(count(state));
    const double dx = d.x.size() > 1 ? d.x[1] - d.x[0] : 1;
    auto load = [&](TFastLineSeries &series) {
        series.setEvenX(0, dx);
        for (const double y : d.y)
            series.addY(y);
    };
    for (auto _ : state) {
        TFastLineSeries series;
        load(series);
        benchmark::DoNotOptimize(series.count());
    }
    const Memory before = memory();
    {
        TFastLineSeries series;
        load(series);
        const Memory after = memory();
        state.counters["resident_B_per_point"]
            = (after.resident - before.resident) / double(d.x.size());
    }
}

/// The window of the streaming rows: 10^7 points, or the largest size run.
std::size_t g_streamWindow = 10000000;

/// What one streaming run did.
struct StreamRun
{
    double seconds = 0;
    std::size_t points = 0;
    std::size_t frames = 0;
    double frameSeconds = 0; // painting only
};

/// Appends points x = next, next + 1, ... for \a seconds of wall time while
/// painting a frame every 16 ms, as a display refreshing at 60 Hz does; a
/// frame that ends late puts the next one 16 ms after its end, as a Qt
/// timer that missed its time does. The clock is read every 256 points.
/// Given a \a rate (points a second), the points come no faster than that,
/// as from a device; at 0, as fast as they can be taken.
template<typename Append, typename Paint>
StreamRun stream(double seconds, double rate, std::size_t &next, Append append, Paint paint)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds(16);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto due = start + period;
    StreamRun run;
    auto now = start;
    for (;;) {
        if (!(rate > 0)
            || double(run.points) < rate * std::chrono::duration<double>(now - start).count()) {
            for (int k = 0; k < 256; ++k)
                append(next++);
            run.points += 256;
        }
        now = Clock::now();
        if (now >= end) {
            run.seconds = std::chrono::duration<double>(now - start).count();
            return run;
        }
        if (now >= due) {
            paint(next - 1);
            const auto painted = Clock::now();
            run.frameSeconds += std::chrono::duration<double>(painted - now).count();
            ++run.frames;
            due += period;
            if (due <= painted)
                due = painted + period;
        }
    }
}

/// Y of the streamed points: a table, so that making the values costs
/// next to nothing beside storing them.
const std::vector<double> g_streamTable = [] {
    std::vector<double> t(1 << 16);
    for (std::size_t k = 0; k < t.size(); ++k)
        t[k] = std::sin(double(k) * 6 * M_PI / double(t.size()))
            * (1 + 0.05 * std::cos(double(k) * 0.37));
    return t;
}();

inline double streamY(std::size_t i)
{
    return g_streamTable.data()[i & ((std::size_t(1) << 16) - 1)];
}

/// Proportional resident memory: a page mapped twice, as a ring's mirror
/// maps it, counts once, where the plain resident size counts it twice.
double proportionalResident()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    while (rollup >> key) {
        if (key == "Pss:") {
            double kb = 0;
            rollup >> kb;
            return kb * 1024;
        }
        rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

/// Reports a streaming run: the time is that of a million points appended,
/// frames included, so the fastest repetition is the highest rate.
void reportStream(benchmark::State &state, const StreamRun &run, double grownBytes)
{
    state.SetIterationTime(run.seconds / double(run.points) * 1e6);
    state.counters["points_per_s"] = double(run.points) / run.seconds;
    state.counters["frames"] = double(run.frames);
    state.counters["frame_ms"] = run.frames ? run.frameSeconds / double(run.frames) * 1e3 : 0;
    state.counters["grown_MB"] = grownBytes / 1e6;
}

constexpr double kStreamSeconds = 1.0;

// A series of at most a window of points, full, taking one point at a time
// while it is painted every 16 ms over the newest window, as the chart's
// automatic axes show it; as fast as it can, or at \a rate points a second.
void streamSeries(benchmark::State &state, double rate)
{
    const std::size_t window = g_streamWindow;
    TFastLineSeries series;
    series.setMaximumCount(static_cast<int>(window));
    std::size_t next = 0;
    for (; next < window; ++next)
        series.addXY(double(next), streamY(next));
    QImage image = makeImage();
    QPainter painter(&image);
    const double full = proportionalResident();
    for (auto _ : state) {
        const StreamRun run = stream(
            kStreamSeconds, rate, next, [&](std::size_t i) { series.addXY(double(i), streamY(i)); },
            [&](std::size_t last) {
                image.fill(Qt::white);
                const PlotView v {kArea, {double(last + 1 - window), double(last)}, {kYMin, kYMax}};
                series.draw(painter, v);
            });
        if (series.count() != static_cast<int>(window))
            state.SkipWithError("the series does not hold its window");
        reportStream(state, run, proportionalResident() - full);
    }
}

void BM_StreamSeries(benchmark::State &state)
{
    streamSeries(state, 0);
}

// At full speed the appends between two frames write some 60 MB, more than
// any cache holds; at ten million points a second, twice what QCustomPlot
// takes at all, some 2.6 MB. The two rows tell what of a streaming frame's
// cost the appends make.
constexpr double kPacedRate = 1e7;

void BM_StreamSeriesPaced(benchmark::State &state)
{
    streamSeries(state, kPacedRate);
}

#if defined(FP_HAVE_QCUSTOMPLOT)
// The same stream into QCustomPlot's graph: addData() of each point and
// removeBefore() of the one that leaves the window.
void BM_StreamQCustomPlot(benchmark::State &state)
{
    const std::size_t window = g_streamWindow;
    std::vector<double> x(window);
    std::vector<double> y(window);
    for (std::size_t i = 0; i < window; ++i) {
        x[i] = double(i);
        y[i] = streamY(i);
    }
    QImage image = makeImage();
    QcpReference qcp(x.data(), y.data(), window, 0, double(window - 1), kYMin, kYMax, image);
    x = {};
    y = {};
    std::size_t next = window;
    const double full = proportionalResident();
    for (auto _ : state) {
        const StreamRun run = stream(
            kStreamSeconds, 0, next,
            [&](std::size_t i) { qcp.append(double(i), streamY(i), double(window) - 0.5); },
            [&](std::size_t last) {
                image.fill(Qt::white);
                qcp.setXRange(double(last + 1 - window), double(last));
                qcp.paint();
            });
        reportStream(state, run, proportionalResident() - full);
    }
}
#endif

void BM_LoadSeriesBulk(benchmark::State &state)
{
    const Data &d = data(count(state));
    for (auto _ : state) {
        TFastLineSeries series;
        series.addXY(d.x, d.y);
        benchmark::DoNotOptimize(series.count());
    }
}

// The same, with the series attached to a (hidden) chart that hears of every
// change.
void BM_LoadSeriesInChart(benchmark::State &state)
{
    const Data &d = data(count(state));
    TChart chart;
    for (auto _ : state) {
        TFastLineSeries series;
        series.setParentChart(&chart);
        fill(series, d);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(series.count());
    }
}

/// The program's shown main window, made once and destroyed before the
/// application object.
std::unique_ptr<TForm1> g_form;

TForm1 &shownForm()
{
    if (!g_form) {
        g_form = std::make_unique<TForm1>();
        g_form->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    return *g_form;
}

// Points into a series of the shown main window, up to its next repaint:
// the coalesced notification, the chart's repaint and the accessible
// description all come within the timing.
void BM_LoadShownForm(benchmark::State &state)
{
    const Data &d = data(count(state));
    TForm1 &form = shownForm();
    for (auto _ : state) {
        form.Series1->clear();
        fill(*form.Series1, d);
        QCoreApplication::processEvents();
    }
    form.Series1->clear();
    QCoreApplication::processEvents();
}

void BM_LoadShownFormBulk(benchmark::State &state)
{
    const Data &d = data(count(state));
    TForm1 &form = shownForm();
    for (auto _ : state) {
        form.Series1->clear();
        form.Series1->addXY(d.x, d.y);
        QCoreApplication::processEvents();
    }
    form.Series1->clear();
    QCoreApplication::processEvents();
}

/// Counts the paint events a widget is sent. Once one has come and the
/// event loop has returned, that paint has ended.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

/// Whole-widget wheel steps of \a widget, shown at 1000 x 600: from posting
/// a wheel event at \a at to the end of the paint it leads to, backing store
/// and all. Steps zoom in and out by turns, so the view stays where it was.
void wheelSteps(benchmark::State &state, QWidget &widget, QPointF at)
{
    PaintCounter counter;
    widget.installEventFilter(&counter);
    widget.resize(kWidth, kHeight);
    widget.show();
    // Shown, laid out and painted once before the first step.
    for (int i = 0; i < 1000 && counter.paints == 0; ++i)
        QCoreApplication::processEvents();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    int angle = 120;
    for (auto _ : state) {
        const int before = counter.paints;
        QCoreApplication::postEvent(&widget,
                                    new QWheelEvent(at, widget.mapToGlobal(at), QPoint(),
                                                    QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                                                    Qt::NoScrollPhase, false));
        angle = -angle;
        for (int spins = 0; counter.paints == before; ++spins) {
            if (spins > 100000) {
                state.SkipWithError("the wheel step led to no paint");
                break;
            }
            QCoreApplication::processEvents();
        }
    }
    widget.removeEventFilter(&counter);
}

// A shown chart of one series, as the program's panels are, with its grid,
// labels, walls and legend.
void BM_WheelStep(benchmark::State &state)
{
    const Data &d = data(count(state));
    TChart chart;
    auto *series = new TFastLineSeries(&chart);
    series->setParentChart(&chart);
    series->addXY(d.x, d.y);
    chart.resize(kWidth, kHeight);
    wheelSteps(state, chart, QRectF(chart.plotRect()).center());
}

#if defined(FP_HAVE_QCUSTOMPLOT)
void BM_WheelStepQCustomPlot(benchmark::State &state)
{
    const Data &d = data(count(state));
    QcpWidgetReference qcp(d.x.data(), d.y.data(), d.x.size());
    wheelSteps(state, qcp.widget(), QPointF(kWidth / 2.0, kHeight / 2.0));
}
#endif

void BM_LoadVectors(benchmark::State &state)
{
    const Data &d = data(count(state));
    const std::size_t n = d.x.size();
    const long faults = minorFaults();
    for (auto _ : state) {
        std::vector<double> x;
        std::vector<double> y;
        for (std::size_t i = 0; i < n; ++i) {
            x.push_back(d.x[i]);
            y.push_back(d.y[i]);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["faults_per_run"] = double(minorFaults() - faults) / double(state.iterations());
}

// The series' own array against the vector: the same loop, growth by its
// remapping instead of allocating and copying.
void BM_LoadArrays(benchmark::State &state)
{
    const Data &d = data(count(state));
    const std::size_t n = d.x.size();
    const long faults = minorFaults();
    for (auto _ : state) {
        DoubleArray x;
        DoubleArray y;
        for (std::size_t i = 0; i < n; ++i) {
            if (x.size() == x.capacity()) {
                x.reserve(x.size() + 1);
                y.reserve(y.size() + 1);
            }
            x.appendUnchecked(d.x[i]);
            y.appendUnchecked(d.y[i]);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["faults_per_run"] = double(minorFaults() - faults) / double(state.iterations());
}

void BM_LoadVectorsBulk(benchmark::State &state)
{
    const Data &d = data(count(state));
    for (auto _ : state) {
        std::vector<double> x(d.x.begin(), d.x.end());
        std::vector<double> y(d.y.begin(), d.y.end());
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
}

/// The pyramid's pixel check on this benchmark's data: every size, the three
/// views and pen widths 1 and 2 drawn with the pyramid and by reading every
/// point must give the same image. With pen width 1, the columns written
/// into the image must also be those QPainter draws; \a asPainted says so.
bool pyramidIdentical(const std::vector<std::int64_t> &ns, bool &asPainted)
{
    bool same = true;
    asPainted = true;
    for (const std::int64_t n : ns) {
        const Data &d = data(static_cast<std::size_t>(n));
        MinMaxPyramid pyramid;
        pyramid.extend(d.y.data(), d.y.size());
        for (const double zoom : {1.0, 10.0, 1000.0}) {
            const PlotView v = view(d, zoom);
            for (const double width : {1.0, 2.0}) {
                QPen pen(Qt::red);
                pen.setWidthF(width);
                auto draw = [&](const MinMaxPyramid *p, Rasterise how) {
                    QImage image = makeImage();
                    QPainter painter(&image);
                    paintLine(painter, v, pointsOf(d, p), pen, how);
                    return image;
                };
                const QImage image = draw(&pyramid, Rasterise::Direct);
                if (image != draw(nullptr, Rasterise::Direct)) {
                    std::printf("pyramid differs: N=%lld zoom=%g width=%g\n",
                                static_cast<long long>(n), zoom, width);
                    same = false;
                }
                if (width == 1 && image != draw(&pyramid, Rasterise::Painter)) {
                    std::printf("direct writes differ from QPainter: N=%lld zoom=%g\n",
                                static_cast<long long>(n), zoom);
                    asPainted = false;
                }
            }
        }
    }
    return same;
}

/// The console table, then the ratios per N and the summary line.
// ---- Streaming and evenly spaced series -----------------------------------
// The summary's `stream` and `even` keys: the sustained append rate into a
// window of 1e7 points against QCustomPlot's, and the resident bytes a point
// of an evenly spaced 1e8 series ("na" unless 1e8 is run); the reporter
// fills them from the StreamSeries, StreamQCustomPlot and LoadSeriesEven
// rows.
struct StreamingKeys
{
    std::string stream = "na";
    std::string even = "na";
};

// ---------------------------------------------------------------------------

class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter(bool identical, bool huge, std::string start)
        : m_identical(identical), m_huge(huge), m_start(std::move(start))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // The minimum of the repetitions, or the single run without them.
            const bool wanted = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "min"
                                                                  : run.repetitions <= 1;
            if (!wanted || run.error_occurred)
                continue;
            // "BM_PaintSeries/1000/10" -> "PaintSeries", 1000, zoom 10.
            std::string what = run.run_name.function_name.substr(3);
            const std::string &args = run.run_name.args;
            long long n = 0;
            if (!args.empty()) {
                const std::size_t slash = args.find('/');
                n = std::stoll(args.substr(0, slash));
                if (slash != std::string::npos)
                    what.append(1, '/').append(args, slash + 1);
            }
            m_ms[n][what] = run.GetAdjustedRealTime(); // the unit is ms
            for (const auto &[key, counter] : run.counters)
                m_counters[n][what + ":" + key] = counter.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto cell = [](const std::map<std::string, double> &t, const char *key, double ref) {
            const auto it = t.find(key);
            if (it == t.end() || !(ref > 0))
                return std::string("      -      ");
            char buf[64];
            std::snprintf(buf, sizeof buf, "%8.3f %5.2fx", it->second, it->second / ref);
            return std::string(buf);
        };
        const double fillMs = m_ms[0].count("Fill") ? m_ms[0].at("Fill") : 0;
        std::printf("\nPainting into %dx%d, ms and ratio to one QImage::fill (%.3f ms)\n", kWidth,
                    kHeight, fillMs);
        std::printf("%9s %14s %14s %14s %14s %14s %14s %14s %14s %10s\n", "N", "read floor",
                    "series", "zoom 1/10", "zoom 1/1000", "2 px pen", "via QPainter", "QCustomPlot",
                    "naive AA", "QCP/series");
        for (const auto &[n, t] : m_ms) {
            if (n == 0)
                continue;
            double speedup = 0;
            if (t.count("PaintQCustomPlot") && t.count("PaintSeries/1"))
                speedup = t.at("PaintQCustomPlot") / t.at("PaintSeries/1");
            std::printf("%9lld %14s %14s %14s %14s %14s %14s %14s %14s %9.1fx\n", n,
                        cell(t, "ReadFloor", fillMs).c_str(),
                        cell(t, "PaintSeries/1", fillMs).c_str(),
                        cell(t, "PaintSeries/10", fillMs).c_str(),
                        cell(t, "PaintSeries/1000", fillMs).c_str(),
                        cell(t, "PaintSeriesWide", fillMs).c_str(),
                        cell(t, "PaintSeriesViaPainter", fillMs).c_str(),
                        cell(t, "PaintQCustomPlot", fillMs).c_str(),
                        cell(t, "PaintNaive", fillMs).c_str(), speedup);
        }
        std::printf("\nLoading, ms and ratio to push_back into two vectors\n");
        std::printf("%9s %14s %14s %14s %14s %14s %14s %14s %14s %9s\n", "N", "vectors",
                    "DoubleArrays", "bulk copy", "series", "series bulk", "hidden chart",
                    "shown form", "shown bulk", "res B/pt");
        for (const auto &[n, t] : m_ms) {
            if (n == 0)
                continue;
            const double ref = t.count("LoadVectors") ? t.at("LoadVectors") : 0;
            const auto &c = m_counters[n];
            const auto res = c.find("LoadSeries:resident_B_per_point");
            std::printf(
                "%9lld %14s %14s %14s %14s %14s %14s %14s %14s %9.1f\n", n,
                cell(t, "LoadVectors", ref).c_str(), cell(t, "LoadArrays", ref).c_str(),
                cell(t, "LoadVectorsBulk", ref).c_str(), cell(t, "LoadSeries", ref).c_str(),
                cell(t, "LoadSeriesBulk", ref).c_str(), cell(t, "LoadSeriesInChart", ref).c_str(),
                cell(t, "LoadShownForm", ref).c_str(), cell(t, "LoadShownFormBulk", ref).c_str(),
                res == c.end() ? 0.0 : res->second);
        }
        std::printf("\nOne point at a time by order of arrival, ms and ratio to ascending\n");
        std::printf("%9s %14s %14s %14s\n", "N", "ascending", "descending", "random");
        for (const auto &[n, t] : m_ms) {
            const double ref = t.count("LoadSeries") ? t.at("LoadSeries") : 0;
            if (n == 0 || !(t.count("LoadSeriesDescending") || t.count("LoadSeriesRandom")))
                continue;
            std::printf("%9lld %14s %14s %14s\n", n, cell(t, "LoadSeries", ref).c_str(),
                        cell(t, "LoadSeriesDescending", ref).c_str(),
                        cell(t, "LoadSeriesRandom", ref).c_str());
        }
        std::printf("\nEvenly spaced X, one point at a time: ms, ratio to explicit X, and "
                    "resident bytes a point\n%9s %14s %14s %9s %9s\n",
                    "N", "explicit X", "even X", "explicit", "even");
        for (const auto &[n, t] : m_ms) {
            if (n == 0 || !t.count("LoadSeriesEven"))
                continue;
            const double ref = t.count("LoadSeries") ? t.at("LoadSeries") : 0;
            const auto &c = m_counters[n];
            auto counter = [&c](const char *key) {
                const auto it = c.find(key);
                return it == c.end() ? 0.0 : it->second;
            };
            std::printf("%9lld %14s %14s %9.2f %9.2f\n", n, cell(t, "LoadSeries", ref).c_str(),
                        cell(t, "LoadSeriesEven", ref).c_str(),
                        counter("LoadSeries:resident_B_per_point"),
                        counter("LoadSeriesEven:resident_B_per_point"));
        }
        std::printf("\nStreaming into a window of %zu points, painted every 16 ms "
                    "(%.0f s a run)\n%18s %14s %10s %12s %12s %10s\n",
                    g_streamWindow, kStreamSeconds, "", "points/s", "frames", "frame ms",
                    "frame/fill", "grown MB");
        for (const char *what : {"StreamSeries", "StreamSeriesPaced", "StreamQCustomPlot"}) {
            const auto &c = m_counters[0];
            const std::string key(what);
            const double perMillion = ms(0, key); // ms, frames included
            if (!(perMillion > 0) || !c.count(key + ":frame_ms"))
                continue;
            const double frame = c.at(key + ":frame_ms");
            std::printf("%18s %14.4g %10.0f %12.3f %12.2f %10.1f\n", what, 1e9 / perMillion,
                        c.at(key + ":frames"), frame, fillMs > 0 ? frame / fillMs : 0.0,
                        c.at(key + ":grown_MB"));
        }
        std::printf("\nMinor page faults per load\n%9s %14s %14s\n", "N", "vectors",
                    "DoubleArrays");
        for (const auto &[n, c] : m_counters) {
            const auto v = c.find("LoadVectors:faults_per_run");
            const auto a = c.find("LoadArrays:faults_per_run");
            if (v != c.end() && a != c.end())
                std::printf("%9lld %14.0f %14.0f\n", n, v->second, a->second);
        }
        const double tinyStep = ms(2, "WheelStep");
        std::printf("\nWhole-widget wheel step at %dx%d, ms from posting it to the end of the "
                    "paint, and ratio to the chart's at 2 points\n%9s %14s %14s\n",
                    kWidth, kHeight, "N", "chart", "QCustomPlot");
        for (const auto &[n, t] : m_ms) {
            if (t.count("WheelStep") || t.count("WheelStepQCustomPlot"))
                std::printf("%9lld %14s %14s\n", n, cell(t, "WheelStep", tinyStep).c_str(),
                            cell(t, "WheelStepQCustomPlot", tinyStep).c_str());
        }
        summary(fillMs);
        std::fflush(stdout);
    }

private:
    double ms(long long n, const std::string &what) const
    {
        const auto t = m_ms.find(n);
        if (t == m_ms.end())
            return 0;
        const auto it = t->second.find(what);
        return it == t->second.end() ? 0 : it->second;
    }

    static std::string ratio(double a, double b)
    {
        if (!(a > 0 && b > 0))
            return "na";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", a / b);
        return buf;
    }

    void summary(double fillMs) const
    {
        // Flat: the largest size against 1e5, worst of the three views. A
        // zoomed 1e5 frame with fewer points than columns is a sparse,
        // antialiased drawing of a few hundred points, not the same kind of
        // frame; there the dense 1e5 frame of the whole range is the
        // reference.
        long long largest = 0;
        for (const auto &[n, t] : m_ms)
            if (t.count("PaintSeries/1"))
                largest = std::max(largest, n);
        double flat = 0;
        double worst = 0; // the slowest dense frame, 1e5 points visible or more
        std::printf("\nflat, N=%lld against N=100000:", largest);
        for (const char *zoom : {"1", "10", "1000"}) {
            const std::string what = std::string("PaintSeries/") + zoom;
            const bool dense = 1e5 / std::stod(zoom) > kWidth;
            const double a = ms(largest, what);
            const double b = ms(100000, dense ? what : std::string("PaintSeries/1"));
            if (a > 0 && b > 0) {
                flat = std::max(flat, a / b);
                std::printf(" zoom 1/%s %.2f (against %s)", zoom, a / b,
                            dense ? "the same view" : "the whole view");
            }
            for (const auto &[n, t] : m_ms) {
                const auto it = t.find(what);
                if (it != t.end() && double(n) / std::stod(zoom) >= 1e5)
                    worst = std::max(worst, it->second);
            }
        }
        std::printf("\n");
        char flatText[32] = "na";
        if (flat > 0)
            std::snprintf(flatText, sizeof flatText, "%.2f", flat);
        // The step at 1e8 points is measured only when that size is run.
        const std::string step
            = m_huge ? ratio(ms(100000000, "WheelStep"), ms(2, "WheelStep")) : "na";
        // Stream: our sustained rate over QCustomPlot's, from the fastest
        // repetition of each (a time per million points). Even: resident
        // bytes a point of an evenly spaced 1e8 series.
        StreamingKeys streaming;
        streaming.stream = ratio(ms(0, "StreamQCustomPlot"), ms(0, "StreamSeries"));
        if (const auto c = m_counters.find(100000000); c != m_counters.end()) {
            if (const auto it = c->second.find("LoadSeriesEven:resident_B_per_point");
                it != c->second.end()) {
                char evenText[32];
                std::snprintf(evenText, sizeof evenText, "%.2f", it->second);
                streaming.even = evenText;
            }
        }
        std::printf("fastline-summary: flat=%s fill=%s qcp=%s shown=%s bulk=%s identical=%s "
                    "step=%s tiny=%s stream=%s even=%s start=%s\n",
                    flatText, ratio(worst, fillMs).c_str(),
                    ratio(ms(10000000, "PaintQCustomPlot"), ms(10000000, "PaintSeries/1")).c_str(),
                    ratio(ms(1000000, "LoadShownForm"), ms(1000000, "LoadSeries")).c_str(),
                    ratio(ms(10000000, "LoadSeriesBulk"), ms(10000000, "LoadVectorsBulk")).c_str(),
                    m_identical ? "yes" : "no", step.c_str(),
                    ratio(ms(2, "WheelStepQCustomPlot"), ms(2, "WheelStep")).c_str(),
                    streaming.stream.c_str(), streaming.even.c_str(), m_start.c_str());
    }

    bool m_identical;
    bool m_huge; // 1e8 points are part of the run
    std::string m_start; // start-up over the bare window's, or "na"
    std::map<long long, std::map<std::string, double>> m_ms;
    std::map<long long, std::map<std::string, double>> m_counters;
};

/// The start-up benchmark, run as bench/startup runs it: the program and
/// the bare window under Xvfb with openbox, started in turn. Returns the
/// ratio of the medians, or "na" where it cannot run or
/// FASTLINE_BENCH_START=0 says not to.
std::string startUpRatio()
{
#if defined(FP_STARTUP_SCRIPT)
    if (qEnvironmentVariable("FASTLINE_BENCH_START") == QLatin1String("0"))
        return "na";
    QTemporaryDir out;
    if (!out.isValid())
        return "na";
    const QString runs = qEnvironmentVariable("FASTLINE_BENCH_START_RUNS", QStringLiteral("40"));
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::printf("start-up: %d runs each of the program and the bare window\n", runs.toInt());
    std::fflush(stdout);
    script.start(QStringLiteral(FP_PYTHON),
                 {QStringLiteral(FP_STARTUP_SCRIPT), QStringLiteral("--program"),
                  QStringLiteral(FP_STARTUP_PROGRAM), QStringLiteral("--reference"),
                  QStringLiteral(FP_STARTUP_REFERENCE), QStringLiteral("--runs"), runs,
                  QStringLiteral("--command-runs"), QStringLiteral("0"), QStringLiteral("--out"),
                  out.path()});
    if (!script.waitForFinished(30 * 60 * 1000) || script.exitStatus() != QProcess::NormalExit
        || script.exitCode() != 0) {
        std::printf("start-up: the benchmark did not run: %s\n",
                    script.readAllStandardOutput().right(400).constData());
        return "na";
    }
    // Its table, for the record.
    const QList<QByteArray> lines = script.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("ratio") || line.startsWith("paired") || line.startsWith("bare")
            || line.startsWith("function-plots "))
            std::printf("start-up: %s\n", line.constData());
    QFile results(out.filePath(QStringLiteral("results.json")));
    if (!results.open(QIODevice::ReadOnly))
        return "na";
    const double ratio = QJsonDocument::fromJson(results.readAll())
                             .object()
                             .value(QStringLiteral("ratios"))
                             .toObject()
                             .value(QStringLiteral("start_up"))
                             .toDouble();
    if (!(ratio > 0))
        return "na";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", ratio);
    return buf;
#else
    return "na";
#endif
}

/// Fastest repetition: on a shared machine the one least disturbed.
void fastest(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond);
    b->ComputeStatistics(
        "min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults that the command line may override: flags given later win.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    // A shared machine's memory slows down for seconds or minutes at a time:
    // five repetitions in a row would all fall in the same slow spell, so
    // they are spread over the whole run in random order instead.
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data(), interleaving.data()});

    long long maxN = 10000000;
    if (const QByteArray env = qgetenv("FASTLINE_BENCH_MAX_N"); !env.isEmpty())
        maxN = static_cast<long long>(std::stod(env.toStdString()));
    const std::string flag = "--fastline_max_n=";
    for (auto it = args.begin(); it != args.end();) {
        if (std::string(*it).rfind(flag, 0) == 0) {
            maxN = static_cast<long long>(std::stod(std::string(*it).substr(flag.size())));
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::int64_t> ns;
    for (std::int64_t n = 1000; n <= maxN; n *= 10)
        ns.push_back(n);

    auto each = [&ns](const char *name, auto fn, std::int64_t upTo) {
        for (const std::int64_t n : ns)
            if (n <= upTo)
                fastest(benchmark::RegisterBenchmark(name, fn)->Arg(n));
    };
    constexpr std::int64_t all = std::numeric_limits<std::int64_t>::max();
    fastest(benchmark::RegisterBenchmark("BM_Fill", BM_Fill));
    each("BM_ReadFloor", BM_ReadFloor, all);
    for (const std::int64_t n : ns)
        for (const std::int64_t zoom : {1, 10, 1000})
            fastest(
                benchmark::RegisterBenchmark("BM_PaintSeries", BM_PaintSeries)->Args({n, zoom}));
    each("BM_PaintSeriesWide", BM_PaintSeriesWide, all);
    each("BM_PaintSeriesViaPainter", BM_PaintSeriesViaPainter, all);
#if defined(FP_HAVE_QCUSTOMPLOT)
    each("BM_PaintQCustomPlot", BM_PaintQCustomPlot, all);
#endif
    // A second per frame at 1e7 already; ten at 1e8 add nothing to learn.
    each("BM_PaintNaive", BM_PaintNaive, 10000000);
    each("BM_LoadVectors", BM_LoadVectors, all);
    each("BM_LoadArrays", BM_LoadArrays, all);
    each("BM_LoadVectorsBulk", BM_LoadVectorsBulk, all);
    each("BM_LoadSeries", BM_LoadSeries, all);
    each("BM_LoadSeriesDescending", BM_LoadSeriesDescending, all);
    each("BM_LoadSeriesRandom", BM_LoadSeriesRandom, 10000000);
    each("BM_LoadSeriesEven", BM_LoadSeriesEven, all);
    each("BM_LoadSeriesBulk", BM_LoadSeriesBulk, all);
    each("BM_LoadSeriesInChart", BM_LoadSeriesInChart, all);
    each("BM_LoadShownForm", BM_LoadShownForm, 10000000);
    each("BM_LoadShownFormBulk", BM_LoadShownFormBulk, 10000000);

    g_streamWindow = static_cast<std::size_t>(std::min<std::int64_t>(10000000, maxN));
    fastest(benchmark::RegisterBenchmark("BM_StreamSeries", BM_StreamSeries)
                ->UseManualTime()
                ->Iterations(1));
    fastest(benchmark::RegisterBenchmark("BM_StreamSeriesPaced", BM_StreamSeriesPaced)
                ->UseManualTime()
                ->Iterations(1));
#if defined(FP_HAVE_QCUSTOMPLOT)
    fastest(benchmark::RegisterBenchmark("BM_StreamQCustomPlot", BM_StreamQCustomPlot)
                ->UseManualTime()
                ->Iterations(1));
#endif
    // Whole-widget steps: a tiny series, where the fixed cost of a frame is
    // all there is, and large ones.
    fastest(benchmark::RegisterBenchmark("BM_WheelStep", BM_WheelStep)->Arg(2));
    for (const std::int64_t n : ns)
        if (n >= 100000)
            fastest(benchmark::RegisterBenchmark("BM_WheelStep", BM_WheelStep)->Arg(n));
#if defined(FP_HAVE_QCUSTOMPLOT)
    fastest(
        benchmark::RegisterBenchmark("BM_WheelStepQCustomPlot", BM_WheelStepQCustomPlot)->Arg(2));
#endif

    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    // Start-up first, while the machine holds none of the benchmark's data.
    const std::string start = startUpRatio();
    bool asPainted = false;
    const bool identical = pyramidIdentical(ns, asPainted);
    std::printf("direct writes as QPainter draws them: %s\n", asPainted ? "yes" : "no");
    SummaryReporter reporter(identical, maxN >= 100000000, start);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_form.reset();
    return 0;
}
