// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Draws lines where the mapping's arithmetic decides pixels: dense series
// whose columns end between doubles, at device pixel ratios with offsets,
// mirrored, with values near ±1e308 and lines towards far-away points, and
// a whole chart. Prints one line per picture, its name and a hash of its
// pixels, so that two builds (native x87 long double against the software
// format) can be compared. Not a test: run
//   line_pictures
#include <fpchart/TChart.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

QByteArray hashOf(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(
            QByteArrayView(image.constScanLine(y), qsizetype(image.width()) * image.depth() / 8));
    return hash.result().toHex();
}

void print(const char *name, const QImage &image)
{
    std::printf("%s %s\n", name, hashOf(image).constData());
}

QImage draw(const TFastLineSeries &s, QSize size, const fpchart::PlotView &v, qreal ratio = 1,
            QPointF offset = {})
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(offset);
    s.draw(p, v);
    return image;
}

/// A noisy curve with detail below the pixel size.
void curve(std::size_t n, std::vector<double> &x, std::vector<double> &y)
{
    std::uint64_t state = 0x2545f4914f6cdd1du;
    x.resize(n);
    y.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double t = double(i) / double(n);
        x[i] = 100 * t;
        y[i] = std::sin(20 * t) + 0.2 * (double(state >> 11) * 0x1p-52 - 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    using fpchart::PlotView;
    const QRectF area(10.5, 8.5, 299, 183);
    const QSize size(320, 200);

    std::vector<double> x;
    std::vector<double> y;
    curve(600000, x, y);
    TFastLineSeries dense;
    dense.addXY(x, y);
    const PlotView views[] = {{area, {0, 100}, {-1.3, 1.25}},
                              {area, {40.017, 50.033}, {-1.3, 1.25}},
                              {area, {31.41, 31.51}, {-0.6, 0.5}}};
    int k = 0;
    for (const PlotView &v : views) {
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            const QByteArray name
                = "dense" + QByteArray::number(k) + "@" + QByteArray::number(ratio);
            print(name.constData(), draw(dense, size, v, ratio, QPointF(0.3, 0.7)));
        }
        QPen wide(Qt::blue, 2);
        dense.setLinePen(wide);
        print(QByteArray("dense" + QByteArray::number(k) + " wide").constData(),
              draw(dense, size, v));
        dense.setLinePen(QPen(Qt::red, 0));
        ++k;
    }

    // Points on and beside the column edges of a view whose edges fall
    // between doubles, spikes at the ones just past them; left to right and
    // mirrored by the X multiplier.
    for (const double multiplier : {1.0, -1.0}) {
        const PlotView v {QRectF(0.5, 0.5, 99, 60), {0.1, 9.9}, {0, 1}};
        const double kx = v.area.width() / (v.x.max - v.x.min);
        std::vector<double> xs;
        for (int c = 1; c < 99; ++c) {
            const double edge = v.x.min + (c - v.area.left()) / kx;
            double e = std::nextafter(std::nextafter(edge, 0.0), 0.0);
            for (int m = 0; m < 5; ++m, e = std::nextafter(e, 1e9))
                xs.push_back(e);
            xs.push_back(edge + 0.5 / kx);
        }
        TFastLineSeries s;
        s.setLinePen(QPen(Qt::red, 0));
        s.xValues()->setMultiplier(multiplier);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const std::size_t at = multiplier > 0 ? i : xs.size() - 1 - i;
            s.addXY(multiplier * xs[at], at % 6 == 3 ? 0.955 : 0.3);
        }
        for (const qreal ratio : {1.0, 1.5}) {
            const QByteArray name
                = (multiplier > 0 ? "edges@" : "edges mirrored@") + QByteArray::number(ratio);
            print(name.constData(), draw(s, QSize(100, 62), v, ratio));
        }
    }

    // Values near the ends of double's range, and lines towards points so far
    // away that only the wider exponent keeps them finite once mapped.
    TFastLineSeries extreme;
    const double big = std::numeric_limits<double>::max();
    extreme.addXY(-big, big);
    extreme.addXY(-1e308, -1e308);
    extreme.addXY(0, 3);
    extreme.addXY(1e308, 1e307);
    extreme.addXY(big, -big);
    print("extreme", draw(extreme, size, {area, {-1e308, 1e308}, {-1e308, 1e308}}));
    print("extreme near zero", draw(extreme, size, {area, {-5, 5}, {-5, 5}}, 2));
    TFastLineSeries far;
    far.addXY(0, 0);
    far.addXY(1e308, 1e308);
    far.addXY(1.7e308, 0);
    print("far", draw(far, QSize(201, 201), {QRectF(0.5, 0.5, 200, 200), {0, 100}, {0, 100}}, 1.5));

    // Back and forth in X, dense, the turns beyond the plot.
    TFastLineSeries unordered;
    unordered.xValues()->setOrder(TChartValueList::loNone);
    for (int sweep = 0; sweep < 6; ++sweep)
        for (int i = 0; i <= 4000; ++i)
            unordered.addXY(sweep % 2 == 0 ? -5 + i * 0.0125 : 45 - i * 0.0125,
                            std::sin(i * 0.01 + sweep));
    print("unordered", draw(unordered, size, {area, {0, 40}, {-1.2, 1.2}}, 1.25));

    // A whole chart with its axes, as the form shows one.
    TChart chart;
    chart.resize(400, 250);
    auto *series = new TFastLineSeries(&chart);
    series->addXY(x, y);
    series->setParentChart(&chart);
    QImage whole(chart.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    chart.render(&whole);
    print("chart", whole);
    return 0;
}
