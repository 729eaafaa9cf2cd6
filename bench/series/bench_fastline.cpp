// Loading and painting one fast-line series of N points into a 1000 x 600
// image, side by side with references on the same data:
//   read floor    a plain loop reading every x and y once: no painter can
//                 look at every point faster;
//   naive         every point mapped and drawn with one antialiased
//                 QPainter::drawPolyline;
//   QCustomPlot   its graph with the default adaptive sampling (built only
//                 when the library is found);
//   vectors       push_back of each point into two std::vector<double>, the
//                 reference for loading, and a bulk copy into two vectors.
// After the usual table a summary gives every time as a ratio to the read
// floor (painting) or to the vectors (loading), and the memory per point.

#include "chart/TChart.h"
#include "chart/TFastLineSeries.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <benchmark/benchmark.h>

#if defined(FP_HAVE_QCUSTOMPLOT)
#include "QcpReference.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

void BM_PaintSeries(benchmark::State &state)
{
    const Data &d = data(count(state));
    TFastLineSeries series;
    fill(series, d);
    QImage image = makeImage();
    QPainter painter(&image);
    for (auto _ : state)
        series.draw(painter, PlotView {kArea, d.x.front(), d.x.back(), kYMin, kYMax});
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

// The same, with the series attached to a (hidden) chart that hears of every
// point.
void BM_LoadSeriesInChart(benchmark::State &state)
{
    const Data &d = data(count(state));
    TChart chart;
    for (auto _ : state) {
        TFastLineSeries series;
        series.setParentChart(&chart);
        fill(series, d);
        benchmark::DoNotOptimize(series.count());
    }
}

void BM_LoadVectors(benchmark::State &state)
{
    const Data &d = data(count(state));
    const std::size_t n = d.x.size();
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

void sizes(benchmark::internal::Benchmark *b)
{
    for (std::int64_t n = 1000; n <= 10000000; n *= 10)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
    // On a shared machine the fastest repetition is the one least disturbed.
    b->ComputeStatistics(
        "min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_ReadFloor)->Apply(sizes);
BENCHMARK(BM_PaintSeries)->Apply(sizes);
#if defined(FP_HAVE_QCUSTOMPLOT)
BENCHMARK(BM_PaintQCustomPlot)->Apply(sizes);
#endif
BENCHMARK(BM_PaintNaive)->Apply(sizes);
BENCHMARK(BM_LoadVectors)->Apply(sizes);
BENCHMARK(BM_LoadVectorsBulk)->Apply(sizes);
BENCHMARK(BM_LoadSeries)->Apply(sizes);
BENCHMARK(BM_LoadSeriesInChart)->Apply(sizes);

/// The console table, then the ratios per N.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // The minimum of the repetitions, or the single run without them.
            const bool wanted = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "min"
                                                                  : run.repetitions <= 1;
            if (!wanted || run.error_occurred)
                continue;
            const std::string what = run.run_name.function_name.substr(3); // drop "BM_"
            const long long n = std::stoll(run.run_name.args);
            m_ms[n][what] = run.GetAdjustedRealTime(); // the unit is ms
            for (const auto &[key, counter] : run.counters)
                m_counters[n][key] = counter.value;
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
        std::printf("\nPainting into %dx%d, ms and ratio to the read floor\n", kWidth, kHeight);
        std::printf("%9s %14s %14s %14s %14s %10s\n", "N", "read floor", "series", "QCustomPlot",
                    "naive AA", "QCP/series");
        for (const auto &[n, t] : m_ms) {
            const double floor = t.count("ReadFloor") ? t.at("ReadFloor") : 0;
            double speedup = 0;
            if (t.count("PaintQCustomPlot") && t.count("PaintSeries"))
                speedup = t.at("PaintQCustomPlot") / t.at("PaintSeries");
            std::printf("%9lld %14s %14s %14s %14s %9.1fx\n", n,
                        cell(t, "ReadFloor", floor).c_str(), cell(t, "PaintSeries", floor).c_str(),
                        cell(t, "PaintQCustomPlot", floor).c_str(),
                        cell(t, "PaintNaive", floor).c_str(), speedup);
        }
        std::printf("\nLoading through addXY, ms and ratio to push_back into two vectors\n");
        std::printf("%9s %14s %14s %14s %14s %9s %9s\n", "N", "vectors", "bulk copy", "series",
                    "series+chart", "res B/pt", "map B/pt");
        for (const auto &[n, t] : m_ms) {
            const double ref = t.count("LoadVectors") ? t.at("LoadVectors") : 0;
            const auto &c = m_counters[n];
            const double res = c.count("resident_B_per_point") ? c.at("resident_B_per_point") : 0;
            const double mapped = c.count("mapped_B_per_point") ? c.at("mapped_B_per_point") : 0;
            std::printf("%9lld %14s %14s %14s %14s %9.1f %9.1f\n", n,
                        cell(t, "LoadVectors", ref).c_str(),
                        cell(t, "LoadVectorsBulk", ref).c_str(), cell(t, "LoadSeries", ref).c_str(),
                        cell(t, "LoadSeriesInChart", ref).c_str(), res, mapped);
        }
        std::fflush(stdout);
    }

private:
    std::map<long long, std::map<std::string, double>> m_ms;
    std::map<long long, std::map<std::string, double>> m_counters;
};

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
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
