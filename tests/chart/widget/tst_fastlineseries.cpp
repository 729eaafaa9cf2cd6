// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChart.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

struct Range
{
    double xMin, xMax, yMin, yMax;
};

// The one call of the series' draw in these tests: \a r maps onto \a area.
void drawSeries(const TFastLineSeries &series, QPainter &painter, const QRectF &area, Range r)
{
    series.draw(painter, fpchart::PlotView {area, {r.xMin, r.xMax}, {r.yMin, r.yMax}});
}

// Values map onto pixel centres, as the chart maps them.
QImage render(const TFastLineSeries &series, QSize size, Range r, qreal dpr = 1)
{
    QImage image(size * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    drawSeries(series, p, QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), r);
    p.end();
    return image;
}

QPointF mapPoint(double x, double y, const QRectF &area, Range r)
{
    return {area.left() + (x - r.xMin) / (r.xMax - r.xMin) * area.width(),
            area.bottom() - (y - r.yMin) / (r.yMax - r.yMin) * area.height()};
}

bool isWhite(QRgb c)
{
    return (c & 0xffffff) == 0xffffff;
}

// How many pixels of column x, rows [y0, y1], are not white.
int inkInColumn(const QImage &image, int x, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += isWhite(image.pixel(x, y)) ? 0 : 1;
    return n;
}

// A curve with detail below the pixel size, the case the reduction is for.
double noisySine(std::size_t i, std::size_t n)
{
    const double t = double(i) / double(n);
    return std::sin(12 * t) + 0.3 * std::sin(double(i) * 0.7) * std::cos(double(i) * 0.013);
}

// A 41 x 21 pixel plot whose view puts x = c on the centre of pixel column c
// and y = 1 - r / 20 on the centre of row r.
constexpr int kGridColumns = 41;
constexpr int kGridRows = 21;
constexpr Range kGrid {0, kGridColumns - 1, 0, 1};
const QSize kGridSize(kGridColumns, kGridRows);
// The same grid with every y a fifth of a pixel above its row's centre. Qt's
// aliased lines, which dense series are drawn with, leave out the pixel of a
// peak that lies exactly on a pixel centre (or below it); just above it the
// peak's pixel is unambiguous.
constexpr Range kRaisedGrid {0, kGridColumns - 1, -0.01, 0.99};

int rowOf(double y)
{
    return int(std::lround((1 - y) * (kGridRows - 1)));
}

// Adds \a ys as the points of pixel column \a c, spread left to right across
// the middle of the column (the outermost columns only on their inner half,
// so every point stays inside the view).
// With \a xMultiplier -1 the raw X are negated, so that the points are
// shown in the same places but visited from right to left.
void addColumn(TFastLineSeries &s, int c, const std::vector<double> &ys,
               const QColor &color = QColor(), double xMultiplier = 1)
{
    const double lo = c == 0 ? 0 : -0.3;
    const double hi = c == kGridColumns - 1 ? 0 : 0.3;
    const std::size_t k = ys.size();
    for (std::size_t m = 0; m < k; ++m) {
        const double f = k == 1 ? 0.5 : double(m) / double(k - 1);
        s.addXY(xMultiplier * (c + lo + (hi - lo) * f), ys[m], QString(), color);
    }
}

// Topmost and bottommost inked rows of column x, or (-1, -1) when it is blank.
std::pair<int, int> inkExtent(const QImage &image, int x)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (isWhite(image.pixel(x, y)))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
    }
    return {top, bottom};
}

QByteArray where(int x, int y)
{
    return QByteArray::number(x) + ',' + QByteArray::number(y);
}
} // namespace

class tst_FastLineSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void insertOrder_data();
    void insertOrder();
    void reorderKeepsLabelsAndColours();
    void largeSeriesGrowsInsertsAndClears();
    void nonFiniteXRefused_data();
    void nonFiniteXRefused();
    void nonFiniteYBreaksLine_data();
    void nonFiniteYBreaksLine();
    void perPointColour();
    void sparseIsAntialiasedDenseIsNot();
    void extremeValues_data();
    void extremeValues();
    void hugeValuesOutsideTheViewAreClipped();
    void changedEmittedOncePerChange();
    void reductionMatchesFullPolyline_data();
    void reductionMatchesFullPolyline();
    void denseColumnsKeepTheirExtremes_data();
    void denseColumnsKeepTheirExtremes();
    void denseBreaksAtColumnEdges_data();
    void denseBreaksAtColumnEdges();
    void denseColourChangesAtColumnEdges_data();
    void denseColourChangesAtColumnEdges();
    void unorderedXDrawnInArrivalOrder_data();
    void unorderedXDrawnInArrivalOrder();
    void extremesLandOnOutermostPixels_data();
    void extremesLandOnOutermostPixels();
    void chartPinsExtremesOnPlotEdges();
    void chartLifetime();
    void drawnByChart();
};

void tst_FastLineSeries::defaults()
{
    TFastLineSeries s;
    QCOMPARE(s.count(), 0);
    QCOMPARE(s.marksVisible(), false);
    QCOMPARE(s.xValues()->name(), QStringLiteral("X"));
    QCOMPARE(s.xValues()->order(), TChartValueList::loAscending);
    QCOMPARE(s.xValues()->multiplier(), 1.0);
    QCOMPARE(s.xValues()->dateTime(), false);
    QCOMPARE(s.yValues()->name(), QStringLiteral("Y"));
    QCOMPARE(s.yValues()->order(), TChartValueList::loNone);
    QCOMPARE(s.bounds().valid, false);
    // The line is drawn in the series' colour.
    s.setSeriesColor(Qt::blue);
    QCOMPARE(s.linePen().color(), QColor(Qt::blue));
}

void tst_FastLineSeries::insertOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<std::vector<double>>("xs");
    QTest::addColumn<std::vector<int>>("returned");
    // Y of each point is its arrival number, so the kept Y show the order.
    QTest::addColumn<std::vector<double>>("keptY");

    QTest::newRow("ascending appends")
        << int(TChartValueList::loAscending) << std::vector<double> {1, 2, 3}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    QTest::newRow("ascending inserts, equal X after")
        << int(TChartValueList::loAscending) << std::vector<double> {1, 0, 1, 0.5, 1, 0}
        << std::vector<int> {0, 0, 2, 1, 4, 1} << std::vector<double> {1, 5, 3, 0, 2, 4};
    QTest::newRow("ascending, all equal")
        << int(TChartValueList::loAscending) << std::vector<double> {7, 7, 7}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    QTest::newRow("ascending, signed zeros equal")
        << int(TChartValueList::loAscending) << std::vector<double> {0.0, -0.0, 0.0}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    QTest::newRow("none keeps arrival order")
        << int(TChartValueList::loNone) << std::vector<double> {3, 1, 2}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    QTest::newRow("descending, equal X after")
        << int(TChartValueList::loDescending) << std::vector<double> {1, 3, 1, 2}
        << std::vector<int> {0, 0, 2, 1} << std::vector<double> {1, 3, 0, 2};
}

void tst_FastLineSeries::insertOrder()
{
    QFETCH(int, order);
    QFETCH(std::vector<double>, xs);
    QFETCH(std::vector<int>, returned);
    QFETCH(std::vector<double>, keptY);

    TFastLineSeries s;
    s.xValues()->setOrder(TChartValueList::Order(order));
    std::vector<int> got;
    got.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        got.push_back(s.addXY(xs[i], double(i)));
    QCOMPARE(got, returned);
    std::vector<double> y(std::size_t(s.count()));
    for (int i = 0; i < s.count(); ++i)
        y[std::size_t(i)] = s.yValue(i);
    QCOMPARE(y, keptY);
}

void tst_FastLineSeries::reorderKeepsLabelsAndColours()
{
    TFastLineSeries s;
    s.xValues()->setOrder(TChartValueList::loNone);
    s.addXY(3, 30, QStringLiteral("c"));
    s.addXY(1, 10, QString(), Qt::blue);
    s.addXY(2, 20, QStringLiteral("b"));
    s.addXY(1, 11);
    s.xValues()->setOrder(TChartValueList::loAscending);
    QCOMPARE(s.count(), 4);
    const double ys[] = {10, 11, 20, 30};
    const char *labels[] = {"", "", "b", "c"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(s.yValue(i), ys[i]);
        QCOMPARE(s.valueLabel(i), QString::fromLatin1(labels[i]));
        QCOMPARE(s.valueColor(i), i == 0 ? QColor(Qt::blue) : QColor());
    }
    // Still ascending: a new point lands in place.
    QCOMPARE(s.addXY(1.5, 15), 2);
}

void tst_FastLineSeries::largeSeriesGrowsInsertsAndClears()
{
    // Big enough for the arrays to grow through their large-block path.
    constexpr int n = 300000;
    TFastLineSeries s;
    for (int round = 0; round < 2; ++round) {
        bool inPlace = true;
        for (int i = 0; i < n; ++i)
            inPlace = s.addXY(i, -i) == i && inPlace;
        QVERIFY(inPlace);
        QCOMPARE(s.addXY(-0.5, 7, QStringLiteral("first")), 0);
        QCOMPARE(s.addXY(n / 2 - 0.5, 8), n / 2 + 1);
        QCOMPARE(s.count(), n + 2);
        QCOMPARE(s.xValue(0), -0.5);
        QCOMPARE(s.valueLabel(0), QStringLiteral("first"));
        QCOMPARE(s.yValue(1), 0.0);
        QCOMPARE(s.yValue(n / 2 + 1), 8.0);
        QCOMPARE(s.xValue(n + 1), double(n - 1));
        QCOMPARE(s.yValue(n + 1), double(1 - n));
        const auto b = s.bounds();
        QCOMPARE(b.x.min, -0.5);
        QCOMPARE(b.x.max, double(n - 1));
        QCOMPARE(b.y.min, double(1 - n));
        QCOMPARE(b.y.max, 8.0);
        s.clear();
        QCOMPARE(s.count(), 0);
        QCOMPARE(s.valueLabel(0), QString());
    }
}

void tst_FastLineSeries::nonFiniteXRefused_data()
{
    QTest::addColumn<double>("x");
    QTest::newRow("NaN") << kNaN;
    QTest::newRow("+inf") << kInf;
    QTest::newRow("-inf") << -kInf;
}

void tst_FastLineSeries::nonFiniteXRefused()
{
    QFETCH(double, x);
    TFastLineSeries s;
    s.addXY(1, 1);
    QSignalSpy spy(&s, &TFastLineSeries::changed);
    QCOMPARE(s.addXY(x, 2, QStringLiteral("label"), Qt::blue), -1);
    QCOMPARE(s.count(), 1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(s.valueLabel(0), QString());
    QCOMPARE(s.valueColor(0), QColor());
    QCOMPARE(s.bounds().x.max, 1.0);
}

void tst_FastLineSeries::nonFiniteYBreaksLine_data()
{
    QTest::addColumn<double>("middleY");
    QTest::addColumn<bool>("broken");
    QTest::newRow("finite (control)") << 0.5 << false;
    QTest::newRow("NaN") << kNaN << true;
    QTest::newRow("+inf") << kInf << true;
    QTest::newRow("-inf") << -kInf << true;
}

void tst_FastLineSeries::nonFiniteYBreaksLine()
{
    QFETCH(double, middleY);
    QFETCH(bool, broken);
    // Five points along y = 0.5; the middle one may be missing.
    TFastLineSeries s;
    for (int i = 0; i < 5; ++i)
        s.addXY(i, i == 2 ? middleY : 0.5);
    const QImage img = render(s, {201, 101}, {0, 4, 0, 1});
    const auto b = s.bounds();
    QVERIFY(b.valid);
    QCOMPARE(b.y.min, 0.5);
    QCOMPARE(b.y.max, 0.5);
    // Columns 50..150 hold the segments 1-2 and 2-3 at row 50.
    for (int x : {25, 175})
        QCOMPARE(inkInColumn(img, x, 0, 100), 1);
    for (int x : {60, 100, 140})
        QCOMPARE(inkInColumn(img, x, 0, 100), broken ? 0 : 1);
}

void tst_FastLineSeries::perPointColour()
{
    TFastLineSeries s;
    s.addXY(0, 0.5);
    s.addXY(1, 0.5);
    s.addXY(2, 0.5, QString(), QColor(0, 0, 255));
    s.addXY(3, 0.5, QString(), QColor(0, 0, 255));
    s.addXY(4, 0.5, QString(), QColor());
    const QImage img = render(s, {201, 101}, {0, 4, 0, 1});
    // A point's colour is that of the segment ending at it.
    QCOMPARE(QColor(img.pixel(25, 50)), QColor(Qt::red));
    QCOMPARE(QColor(img.pixel(75, 50)), QColor(0, 0, 255));
    QCOMPARE(QColor(img.pixel(125, 50)), QColor(0, 0, 255));
    QCOMPARE(QColor(img.pixel(175, 50)), QColor(Qt::red));
}

void tst_FastLineSeries::sparseIsAntialiasedDenseIsNot()
{
    auto colours = [](const QImage &img) {
        int mixed = 0;
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (isWhite(c))
                    continue;
                ++(c == qRgb(255, 0, 0) ? red : mixed);
            }
        return std::pair {red, mixed};
    };
    // The program's sine: 45 points.
    TFastLineSeries sparse;
    for (int i = 0; i < 45; ++i)
        sparse.addXY(-6.38 + 0.29 * i, std::sin(-6.38 + 0.29 * i));
    const auto [sparseRed, sparseMixed] = colours(render(sparse, {200, 120}, {-6.5, 6.5, -1, 1}));
    QVERIFY(sparseMixed > sparseRed);

    TFastLineSeries dense;
    for (int i = 0; i < 5000; ++i)
        dense.addXY(i, noisySine(std::size_t(i), 5000));
    const auto [denseRed, denseMixed] = colours(render(dense, {200, 120}, {0, 5000, -1.5, 1.5}));
    QVERIFY(denseRed > 200);
    QCOMPARE(denseMixed, 0);
}

void tst_FastLineSeries::extremeValues_data()
{
    QTest::addColumn<std::vector<double>>("xs");
    QTest::addColumn<std::vector<double>>("ys");
    QTest::addColumn<int>("repeat");

    const double big = std::numeric_limits<double>::max();
    QTest::newRow("+-1e308") << std::vector<double> {-1e308, 0, 1e308}
                             << std::vector<double> {1e308, -1e308, 1e308} << 1;
    QTest::newRow("+-max") << std::vector<double> {-big, big} << std::vector<double> {big, -big}
                           << 1;
    QTest::newRow("denormals") << std::vector<double> {kDenormMin, 2 * kDenormMin, 5 * kDenormMin}
                               << std::vector<double> {-kDenormMin, kDenormMin, 0} << 1;
    QTest::newRow("denormal X, huge Y")
        << std::vector<double> {0, kDenormMin} << std::vector<double> {-1e308, 1e308} << 1;
    QTest::newRow("equal X") << std::vector<double> {2, 2, 2, 2}
                             << std::vector<double> {1, -1, 3, 0} << 1;
    QTest::newRow("one point") << std::vector<double> {3} << std::vector<double> {4} << 1;
    QTest::newRow("1e6 equal points")
        << std::vector<double> {1.5} << std::vector<double> {-2.5} << 1000000;
    QTest::newRow("only non-finite Y")
        << std::vector<double> {1, 2} << std::vector<double> {kNaN, kInf} << 1;
}

void tst_FastLineSeries::extremeValues()
{
    QFETCH(std::vector<double>, xs);
    QFETCH(std::vector<double>, ys);
    QFETCH(int, repeat);

    TFastLineSeries s;
    for (int r = 0; r < repeat; ++r)
        for (std::size_t i = 0; i < xs.size(); ++i)
            QVERIFY(s.addXY(xs[i], ys[i]) >= 0);
    QCOMPARE(s.count(), int(xs.size()) * repeat);
    const fpchart::Extents b = s.bounds();
    for (double v : {b.x.min, b.x.max, b.y.min, b.y.max})
        QVERIFY(std::isfinite(v));
    QVERIFY(b.x.min <= b.x.max);
    QVERIFY(b.y.min <= b.y.max);

    // Drawn over its own extent and over views near and far, it neither
    // crashes, hangs nor paints outside the plot.
    const double lo = b.x.min, hi = b.x.max > b.x.min ? b.x.max : b.x.min + 1;
    const double ylo = b.y.min, yhi = b.y.max > b.y.min ? b.y.max : b.y.min + 1;
    const Range views[] = {{lo, hi, ylo, yhi},
                           {-1, 1, -1, 1},
                           {-1e308, 1e308, -1e308, 1e308},
                           {0, 5 * kDenormMin, -1, 1}};
    for (const Range &v : views) {
        QImage img(120, 80, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        drawSeries(s, p, QRectF(20.5, 10.5, 79, 59), v);
        p.end();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (x < 20 || x > 100 || y < 10 || y > 70)
                    QVERIFY2(isWhite(img.pixel(x, y)), "ink outside the plot area");
    }

    // The chart's axes come from these bounds.
    TChart chart;
    chart.resize(300, 200);
    s.setParentChart(&chart);
    QImage img(chart.size(), QImage::Format_RGB32);
    chart.render(&img);
    s.setParentChart(nullptr);
}

void tst_FastLineSeries::hugeValuesOutsideTheViewAreClipped()
{
    // A line from inside the view to a point 1e308 away: what shows is the
    // straight line towards it, cut at the plot's edge.
    TFastLineSeries s;
    s.addXY(0, 0);
    s.addXY(1e308, 1e308); // slope 1
    s.addXY(1.7e308, 0);
    const QImage img = render(s, {101, 101}, {0, 100, 0, 100});
    // The diagonal from the bottom-left corner to the top-right corner.
    for (int i = 5; i <= 95; i += 10)
        QVERIFY2(!isWhite(img.pixel(i, 100 - i)), qPrintable(QString::number(i)));
    // Nothing else: the antialiased diagonal covers at most two rows.
    QVERIFY(inkInColumn(img, 50, 0, 100) <= 2);
}

void tst_FastLineSeries::changedEmittedOncePerChange()
{
    TFastLineSeries s;
    s.addXY(0, 1); // before anyone listens
    QSignalSpy spy(&s, &TFastLineSeries::changed);
    auto step = [&spy](int expected) {
        // Notification of new points comes from the event loop.
        QCoreApplication::processEvents();
        const int got = int(spy.count());
        spy.clear();
        return got == expected;
    };
    s.addXY(1, 1); // appended in order: the quick path
    QVERIFY(step(1));
    s.addXY(0, 1, QStringLiteral("a"), Qt::blue);
    QVERIFY(step(1));
    s.addXY(kNaN, 1);
    QVERIFY(step(0));
    s.addXY(2, kNaN);
    QVERIFY(step(1));
    s.clear();
    QVERIFY(step(1));
    QCOMPARE(s.count(), 0);
    QCOMPARE(s.bounds().valid, false);
    s.setSeriesColor(Qt::red);
    QVERIFY(step(0));
    s.setSeriesColor(Qt::green);
    QVERIFY(step(1));
    s.setLinePen(s.linePen());
    QVERIFY(step(0));
    s.setTitle(QStringLiteral("t"));
    s.setTitle(QStringLiteral("t"));
    QVERIFY(step(1));
    s.setMarksVisible(true);
    s.setMarksArrowLength(3);
    QVERIFY(step(2));
    s.xValues()->setOrder(TChartValueList::loNone);
    s.xValues()->setOrder(TChartValueList::loNone);
    s.yValues()->setMultiplier(2);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a finite")));
    s.yValues()->setMultiplier(kNaN); // refused
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a finite")));
    s.xValues()->setMultiplier(kInf);
    QVERIFY(step(2));
}

void tst_FastLineSeries::reductionMatchesFullPolyline_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("whole series") << 0.0 << 1.0 << qreal(1);
    QTest::newRow("zoomed into the middle") << 0.4 << 0.45 << qreal(1);
    QTest::newRow("view wider than the data") << -0.25 << 1.25 << qreal(1);
    QTest::newRow("device pixel ratio 2") << 0.0 << 1.0 << qreal(2);
}

void tst_FastLineSeries::reductionMatchesFullPolyline()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(qreal, dpr);
    constexpr std::size_t n = 1000000;
    TFastLineSeries s;
    QPen pen(Qt::red, 0); // one device pixel wide, as the full polyline below
    s.setLinePen(pen);
    std::vector<QPointF> full;
    full.reserve(n);
    const QSize size(400, 300);
    const Range r {from * double(n), to * double(n), -1.5, 1.5};
    const QRectF area(0.5, 0.5, size.width() - 1, size.height() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double y = noisySine(i, n);
        s.addXY(double(i), y);
        full.push_back(mapPoint(double(i), y, area, r));
    }
    const QImage reduced = render(s, size, r, dpr);

    QImage expected(size * dpr, QImage::Format_RGB32);
    expected.setDevicePixelRatio(dpr);
    expected.fill(Qt::white);
    QPainter p(&expected);
    p.setPen(pen);
    p.setClipRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.drawPolyline(full.data(), int(full.size()));
    p.end();

    // The reduction follows its own rules for dense columns exactly (the
    // level-of-detail test holds it to them); this holds the rules to a real
    // line. They differ from Qt's stroker in a few pixels at the ends of a
    // column's ink: two neighbouring columns split the rows between their
    // touching points at the half, where the line crosses the column edge
    // wherever its points put it, and the stroker reaches a row past some
    // peaks. So both must ink the same columns, and a column may differ in
    // two pixels at most, each within two rows of an end, and at most one
    // column in eight may differ at all.
    int ink = 0;
    int columnsDiffering = 0;
    int inkedColumns = 0;
    for (int x = 0; x < expected.width(); ++x) {
        const auto [top, bottom] = inkExtent(expected, x);
        const auto [rTop, rBottom] = inkExtent(reduced, x);
        QVERIFY2((top < 0) == (rTop < 0),
                 qPrintable(QStringLiteral("column %1 is inked in one picture only").arg(x)));
        if (top < 0)
            continue;
        ++inkedColumns;
        int differ = 0;
        for (int y = 0; y < expected.height(); ++y) {
            ink += isWhite(expected.pixel(x, y)) ? 0 : 1;
            if (expected.pixel(x, y) == reduced.pixel(x, y))
                continue;
            ++differ;
            const int fromEnd = std::min(std::abs(y - top), std::abs(y - bottom));
            QVERIFY2(std::min(fromEnd, std::min(std::abs(y - rTop), std::abs(y - rBottom))) <= 2,
                     qPrintable(QStringLiteral("column %1 differs at row %2, more than two rows "
                                               "from the ends of %3..%4 (reduced %5..%6)")
                                    .arg(x)
                                    .arg(y)
                                    .arg(top)
                                    .arg(bottom)
                                    .arg(rTop)
                                    .arg(rBottom)));
        }
        QVERIFY2(differ <= 2,
                 qPrintable(QStringLiteral("column %1 differs in %2 pixels: %3..%4 against %5..%6")
                                .arg(x)
                                .arg(differ)
                                .arg(rTop)
                                .arg(rBottom)
                                .arg(top)
                                .arg(bottom)));
        columnsDiffering += differ > 0 ? 1 : 0;
    }
    QVERIFY2(ink > 1000, "the reference shows no curve");
    QVERIFY2(
        columnsDiffering * 8 <= inkedColumns,
        qPrintable(
            QStringLiteral("%1 of %2 columns differ").arg(columnsDiffering).arg(inkedColumns)));
}

// More points than pixel columns, two to five in each: every column must
// still reach the lowest and the highest of its own points, whichever of them
// comes first or last in the column.
void tst_FastLineSeries::denseColumnsKeepTheirExtremes_data()
{
    QTest::addColumn<std::vector<double>>("column");
    QTest::newRow("two, low then high") << std::vector<double> {0, 1};
    QTest::newRow("two, high then low") << std::vector<double> {1, 0};
    QTest::newRow("three, highest inside") << std::vector<double> {0.5, 1, 0.5};
    QTest::newRow("three, lowest inside") << std::vector<double> {0.5, 0, 0.5};
    QTest::newRow("four, low then high inside") << std::vector<double> {0.5, 0, 1, 0.5};
    QTest::newRow("four, high then low inside") << std::vector<double> {0.5, 1, 0, 0.5};
    QTest::newRow("five, extremes beside the ends") << std::vector<double> {0.5, 1, 0.5, 0, 0.5};
    QTest::newRow("six, extremes at the ends") << std::vector<double> {0, 0.3, 0.6, 0.2, 0.9, 1};
}

void tst_FastLineSeries::denseColumnsKeepTheirExtremes()
{
    QFETCH(std::vector<double>, column);
    const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
    // Left to right, and mirrored by the X multiplier: right to left.
    for (const double multiplier : {1.0, -1.0}) {
        TFastLineSeries s;
        s.setLinePen(QPen(Qt::red, 0));
        s.xValues()->setMultiplier(multiplier);
        for (int c = 0; c < kGridColumns; ++c)
            addColumn(s, c, column, QColor(), multiplier);
        const QImage img = render(s, kGridSize, kRaisedGrid);
        for (int c = 0; c < kGridColumns; ++c) {
            const auto [top, bottom] = inkExtent(img, c);
            const QByteArray message = "multiplier " + QByteArray::number(multiplier) + ", column "
                + QByteArray::number(c) + ": rows " + QByteArray::number(top) + ".."
                + QByteArray::number(bottom);
            QVERIFY2(top == rowOf(*hi) && bottom == rowOf(*lo), message.constData());
        }
    }
}

// A non-finite Y as the first or last point of a column, or a whole column of
// them: the line stops at the point before and starts again at the point after.
void tst_FastLineSeries::denseBreaksAtColumnEdges_data()
{
    QTest::addColumn<std::vector<double>>("column20");
    QTest::addColumn<QList<QPoint>>("blank");
    QTest::addColumn<QList<QPoint>>("inked");

    // Every other column runs low then high.
    const QList<QPoint> neighbours {{19, 0}, {19, 20}, {21, 0}, {21, 20}};
    QList<QPoint> wholeColumn;
    for (int y = 0; y < kGridRows; ++y)
        wholeColumn.append({20, y});
    QTest::newRow("whole column") << std::vector<double> {kNaN, kNaN} << wholeColumn << neighbours;
    QTest::newRow("first of its column")
        << std::vector<double> {kNaN, 1} << QList<QPoint> {{20, 15}, {20, 20}}
        << (neighbours + QList<QPoint> {{20, 0}});
    QTest::newRow("last of its column")
        << std::vector<double> {0, kNaN} << QList<QPoint> {{20, 0}, {20, 5}}
        << (neighbours + QList<QPoint> {{20, 20}});
}

void tst_FastLineSeries::denseBreaksAtColumnEdges()
{
    QFETCH(std::vector<double>, column20);
    QFETCH(QList<QPoint>, blank);
    QFETCH(QList<QPoint>, inked);
    TFastLineSeries s;
    s.setLinePen(QPen(Qt::red, 0));
    for (int c = 0; c < kGridColumns; ++c)
        addColumn(s, c, c == 20 ? column20 : std::vector<double> {0, 1});
    const QImage img = render(s, kGridSize, kRaisedGrid);
    for (const QPoint &p : blank)
        QVERIFY2(isWhite(img.pixel(p)), QByteArray("ink at " + where(p.x(), p.y())).constData());
    for (const QPoint &p : inked)
        QVERIFY2(!isWhite(img.pixel(p)),
                 QByteArray("no ink at " + where(p.x(), p.y())).constData());
}

// Blue points in columns [firstBlue, lastBlue] of a dense low-high zigzag.
// A point's colour is that of the segment ending at it, so the colour changes
// at column edges, where the reduction splits its columns.
void tst_FastLineSeries::denseColourChangesAtColumnEdges_data()
{
    QTest::addColumn<int>("firstBlue");
    QTest::addColumn<int>("lastBlue");
    QTest::newRow("from a column on") << 20 << kGridColumns - 1;
    QTest::newRow("one column") << 20 << 20;
    QTest::newRow("up to a column") << 0 << 20;
    QTest::newRow("first column") << 0 << 0;
    QTest::newRow("last column") << kGridColumns - 1 << kGridColumns - 1;
}

void tst_FastLineSeries::denseColourChangesAtColumnEdges()
{
    QFETCH(int, firstBlue);
    QFETCH(int, lastBlue);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    TFastLineSeries s;
    s.setLinePen(QPen(Qt::red, 0));
    for (int c = 0; c < kGridColumns; ++c)
        addColumn(s, c, {0, 1}, c >= firstBlue && c <= lastBlue ? QColor(blue) : QColor());
    const QImage img = render(s, kGridSize, kRaisedGrid);

    auto count = [&img](int x, QRgb rgb) {
        int n = 0;
        for (int y = 0; y < kGridRows; ++y)
            n += (img.pixel(x, y) & 0xffffff) == (rgb & 0xffffff) ? 1 : 0;
        return n;
    };
    for (int c = 0; c < kGridColumns; ++c) {
        const auto [top, bottom] = inkExtent(img, c);
        QVERIFY2(top == 0 && bottom == kGridRows - 1,
                 qPrintable(QStringLiteral("column %1: rows %2..%3").arg(c).arg(top).arg(bottom)));
        // Columns whose every segment is red or blue; the one before the blue
        // run, and the last blue one when red follows, hold both.
        const bool allRed = c < firstBlue - 1 || c > lastBlue;
        const bool allBlue = c >= firstBlue && (c < lastBlue || c == kGridColumns - 1);
        const QByteArray message = "column " + QByteArray::number(c) + ": "
            + QByteArray::number(count(c, red)) + " red, " + QByteArray::number(count(c, blue))
            + " blue";
        if (allRed)
            QVERIFY2(count(c, red) == kGridRows, message.constData());
        if (allBlue && c <= lastBlue)
            QVERIFY2(count(c, blue) == kGridRows, message.constData());
    }
    // The blue run starts at its first low point, and the segment into it,
    // half in the column before, is blue too.
    QCOMPARE(img.pixel(firstBlue, kGridRows - 1) & 0xffffff, blue & 0xffffff);
    if (firstBlue > 0)
        QVERIFY2(count(firstBlue - 1, blue) > 0, "the segment into the blue run is not blue");
}

// With X order "none" the points are joined in the order they came, X going
// back and forth; neither the visible range nor the reduction may assume
// ascending X.
void tst_FastLineSeries::unorderedXDrawnInArrivalOrder_data()
{
    QTest::addColumn<std::vector<QPointF>>("points");
    QTest::addColumn<QList<QRect>>("lines");

    QTest::newRow("sparse, out of the view to the right and back")
        << std::vector<QPointF> {{30, 0}, {100, 0}, {100, 1}, {10, 1}}
        << QList<QRect> {QRect(30, 20, 11, 1), QRect(10, 0, 31, 1)};
    QTest::newRow("sparse, out of the view to the left and back")
        << std::vector<QPointF> {{10, 0}, {-100, 0}, {-100, 1}, {30, 1}}
        << QList<QRect> {QRect(0, 20, 11, 1), QRect(0, 0, 31, 1)};
    // Dense: the turns lie outside the view, the rows a fifth of a pixel
    // above their centres.
    std::vector<QPointF> outAndBack;
    for (int i = 0; i <= 200; ++i)
        outAndBack.emplace_back(-5 + i * 0.25, 0);
    for (int i = 200; i >= 0; --i)
        outAndBack.emplace_back(-5 + i * 0.25, 1);
    QTest::newRow("dense, out along the bottom and back along the top")
        << outAndBack << QList<QRect> {QRect(0, 20, 41, 1), QRect(0, 0, 41, 1)};
    std::vector<QPointF> sweeps;
    for (int sweep = 0; sweep < 4; ++sweep)
        for (int i = 0; i <= 200; ++i)
            sweeps.emplace_back(sweep % 2 == 0 ? -5 + i * 0.25 : 45 - i * 0.25, sweep < 2 ? 0 : 1);
    QTest::newRow("dense, back and forth twice on each of two rows")
        << sweeps << QList<QRect> {QRect(0, 20, 41, 1), QRect(0, 0, 41, 1)};
}

void tst_FastLineSeries::unorderedXDrawnInArrivalOrder()
{
    QFETCH(std::vector<QPointF>, points);
    QFETCH(QList<QRect>, lines);
    TFastLineSeries s;
    s.xValues()->setOrder(TChartValueList::loNone);
    for (const QPointF &p : points)
        s.addXY(p.x(), p.y());
    const bool dense = points.size() > std::size_t(kGridColumns);
    const QImage img = render(s, kGridSize, dense ? kRaisedGrid : kGrid);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            bool onLine = false;
            for (const QRect &r : lines)
                onLine = onLine || r.contains(x, y);
            if (onLine)
                QVERIFY2(!isWhite(img.pixel(x, y)),
                         QByteArray("no ink at " + where(x, y)).constData());
            else
                QVERIFY2(isWhite(img.pixel(x, y)), QByteArray("ink at " + where(x, y)).constData());
        }
}

// The view's ends map onto the centres of the outermost pixel columns and
// rows: a frame drawn along them lies wholly on the plot's edge pixels, in the
// full colour of the pen, whatever its width or the device pixel ratio.
void tst_FastLineSeries::extremesLandOnOutermostPixels_data()
{
    QTest::addColumn<bool>("dense");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("sparse") << false << qreal(1) << qreal(1);
    QTest::newRow("sparse, pen width 2") << false << qreal(2) << qreal(1);
    QTest::newRow("sparse, ratio 2") << false << qreal(1) << qreal(2);
    QTest::newRow("dense") << true << qreal(1) << qreal(1);
    QTest::newRow("dense, pen width 2") << true << qreal(2) << qreal(1);
    QTest::newRow("dense, ratio 2") << true << qreal(1) << qreal(2);
}

void tst_FastLineSeries::extremesLandOnOutermostPixels()
{
    QFETCH(bool, dense);
    QFETCH(qreal, width);
    QFETCH(qreal, dpr);
    // One series along each edge, from corner to corner.
    const QLineF edges[] = {{0, 0, 40, 0}, {0, 1, 40, 1}, {0, 0, 0, 1}, {40, 0, 40, 1}};
    const int steps = dense ? 640 : 1;
    QImage img(kGridSize * dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRectF area(0.5, 0.5, kGridColumns - 1, kGridRows - 1);
    for (const QLineF &edge : edges) {
        TFastLineSeries s;
        s.setLinePen(QPen(Qt::red, width));
        for (int i = 0; i <= steps; ++i) {
            const QPointF at = edge.pointAt(double(i) / steps);
            s.addXY(at.x(), at.y());
        }
        drawSeries(s, p, area, kGrid);
    }
    p.end();

    const auto d = int(dpr);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int lx = x / d;
            const int ly = y / d;
            if (lx == 0 || ly == 0 || lx == kGridColumns - 1 || ly == kGridRows - 1)
                QVERIFY2(img.pixel(x, y) == qRgb(255, 0, 0),
                         QByteArray("not red at " + where(x, y)).constData());
            else if (lx > 1 && ly > 1 && lx < kGridColumns - 2 && ly < kGridRows - 2)
                QVERIFY2(isWhite(img.pixel(x, y)), QByteArray("ink at " + where(x, y)).constData());
        }
}

// Through the chart: a series spanning exactly its automatic axis ranges
// lies on the plot area's outermost rows and columns.
void tst_FastLineSeries::chartPinsExtremesOnPlotEdges()
{
    for (const QSize size : {QSize(300, 200), QSize(225, 197), QSize(301, 201)}) {
        TChart chart;
        chart.resize(size);
        chart.setLegendVisible(false);
        TFastLineSeries s;
        s.setParentChart(&chart);
        s.addXY(0, 1);
        s.addXY(0, 0);
        s.addXY(10, 0);
        s.addXY(10, 1);
        QImage img(chart.size(), QImage::Format_RGB32);
        chart.render(&img);
        const QRect plot = chart.plotRect();
        const QByteArray at
            = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + ": ";
        auto red = [&img](int x, int y) {
            const QColor c(img.pixel(x, y));
            return c.red() > 200 && c.green() < 80 && c.blue() < 80;
        };
        // The corners, where the line turns, are only partly covered.
        for (int x = plot.left() + 1; x < plot.right(); ++x)
            QVERIFY2(
                red(x, plot.bottom()),
                QByteArray(at + "bottom row not red at " + where(x, plot.bottom())).constData());
        for (int y = plot.top(); y < plot.bottom(); ++y) {
            QVERIFY2(
                red(plot.left(), y),
                QByteArray(at + "left column not red at " + where(plot.left(), y)).constData());
            QVERIFY2(
                red(plot.right(), y),
                QByteArray(at + "right column not red at " + where(plot.right(), y)).constData());
        }
        s.setParentChart(nullptr);
    }
}

void tst_FastLineSeries::chartLifetime()
{
    {
        auto chart = std::make_unique<TChart>();
        QPointer<TFastLineSeries> s = new TFastLineSeries;
        s->setParentChart(chart.get());
        QCOMPARE(s->parentChart(), chart.get());
        QCOMPARE(chart->seriesList(), QList<TFastLineSeries *> {s.data()});
        delete s.data();
        QVERIFY(chart->seriesList().isEmpty());
    }
    {
        TFastLineSeries s;
        auto chart = std::make_unique<TChart>();
        s.setParentChart(chart.get());
        chart.reset();
        QCOMPARE(s.parentChart(), nullptr);
        s.addXY(1, 1); // nothing to notify, nothing breaks
    }
    {
        TChart a, b;
        TFastLineSeries s;
        s.setParentChart(&a);
        s.setParentChart(&b);
        QVERIFY(a.seriesList().isEmpty());
        QCOMPARE(b.seriesList().size(), 1);
        s.setParentChart(nullptr);
        QVERIFY(b.seriesList().isEmpty());
    }
}

void tst_FastLineSeries::drawnByChart()
{
    TChart chart;
    chart.resize(300, 200);
    chart.setLegendVisible(false); // its swatch is red too
    TFastLineSeries s;
    s.setParentChart(&chart);
    for (int i = 0; i < 45; ++i)
        s.addXY(-6.38 + 0.29 * i, std::sin(-6.38 + 0.29 * i));
    QImage img(chart.size(), QImage::Format_RGB32);
    chart.render(&img);
    const QRect plot = chart.plotRect();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                ++red;
                QVERIFY2(plot.contains(x, y), "curve pixel outside the plot area");
            }
        }
    QVERIFY(red > 100);
}

QTEST_MAIN(tst_FastLineSeries)
#include "tst_fastlineseries.moc"
