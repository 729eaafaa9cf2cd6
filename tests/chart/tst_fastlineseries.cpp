/*
 * Exercises a line series from two sides: the data it stores, through return values, counts,
 * labels and bounds, and the pixels it paints, read back from images in memory. Points go in
 * through addXY(), which answers with the index where the point landed or -1. The drawing tests
 * then pass a plot area and a value range to draw(), and count or compare pixels. Each test builds
 * its own series, so none depends on what another left behind. Slots ending in _data supply the
 * rows for the slot of the same name.
 */
#include "chart/TChart.h"
#include "chart/TChartValueList.h"
#include "chart/TFastLineSeries.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The smallest positive double. One divided by it overflows to infinity, so a view only a few of
// these wide breaks any scale worked out as pixels per unit before it is multiplied by a distance.
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

struct Range
{
    double xMin, xMax, yMin, yMax;
};

// Values map onto pixel centres, as the chart maps them.
QImage render(const TFastLineSeries &series, QSize size, Range r, qreal dpr = 1)
{
    // The image has size * dpr device pixels, while the painter and the plot area work in logical
    // units. With dpr 2 a 400 x 300 size gives 800 x 600 pixels to read back.
    QImage image(size * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    series.draw(p,
                PlotView {QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), r.xMin, r.xMax,
                          r.yMin, r.yMax});
    p.end();
    return image;
}

// The test's own mapping, kept apart from the series' so that the two can be compared. Y is
// flipped, the lowest value lying at the bottom. It suits ordinary ranges only: an empty range
// divides by zero, and one from -1e308 to 1e308 has a width that overflows.
QPointF mapPoint(double x, double y, const QRectF &area, Range r)
{
    return {area.left() + (x - r.xMin) / (r.xMax - r.xMin) * area.width(),
            area.bottom() - (y - r.yMin) / (r.yMax - r.yMin) * area.height()};
}

bool isWhite(QRgb c)
{
    // Masks out the alpha byte, so only the three colour channels decide.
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
    // The second term turns by 0.7 radians per point, a full wave in about 9 points. With 1000000
    // points over 400 columns, some 2500 points or 278 waves share a column. The sum stays within
    // ±1.3, which fits the ±1.5 views used with it.
    return std::sin(12 * t) + 0.3 * std::sin(double(i) * 0.7) * std::cos(double(i) * 0.013);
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
    // With no points there is no extent: valid must be read before the four limits mean anything.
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
    // Y of each point is its arrival number, so the stored Y show the order.
    QTest::addColumn<std::vector<double>>("storedY");

    QTest::newRow("ascending appends")
        << int(TChartValueList::loAscending) << std::vector<double> {1, 2, 3}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    // Traced by arrival number: 0 goes to index 0; 1 (X 0) before it; 2 (X 1) after 0, at index 2;
    // 3 (X 0.5) at index 1; 4 (X 1) at the end, index 4; 5 (X 0) after the other zero, at index 1.
    // The stored order is then 1, 5, 3, 0, 2, 4.
    QTest::newRow("ascending inserts, equal X after")
        << int(TChartValueList::loAscending) << std::vector<double> {1, 0, 1, 0.5, 1, 0}
        << std::vector<int> {0, 0, 2, 1, 4, 1} << std::vector<double> {1, 5, 3, 0, 2, 4};
    QTest::newRow("ascending, all equal")
        << int(TChartValueList::loAscending) << std::vector<double> {7, 7, 7}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    // Zero and minus zero compare equal, so arrival order holds. An ordering by sign bit would put
    // the second point first and return 0 for it.
    QTest::newRow("ascending, signed zeros equal")
        << int(TChartValueList::loAscending) << std::vector<double> {0.0, -0.0, 0.0}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    QTest::newRow("none keeps arrival order")
        << int(TChartValueList::loNone) << std::vector<double> {3, 1, 2}
        << std::vector<int> {0, 1, 2} << std::vector<double> {0, 1, 2};
    // The search runs the other way, but equal X still go after those already there: the second 1
    // returns index 2, behind 3 and the first 1.
    QTest::newRow("descending, equal X after")
        << int(TChartValueList::loDescending) << std::vector<double> {1, 3, 1, 2}
        << std::vector<int> {0, 0, 2, 1} << std::vector<double> {1, 3, 0, 2};
}

void tst_FastLineSeries::insertOrder()
{
    QFETCH(int, order);
    QFETCH(std::vector<double>, xs);
    QFETCH(std::vector<int>, returned);
    QFETCH(std::vector<double>, storedY);

    TFastLineSeries s;
    // Set before any point is added, so that each addXY() finds its place under this order rather
    // than a later sort arranging the points.
    s.xValues()->setOrder(TChartValueList::Order(order));
    std::vector<int> got;
    got.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        got.push_back(s.addXY(xs[i], double(i)));
    QCOMPARE(got, returned);
    std::vector<double> y(std::size_t(s.count()));
    for (int i = 0; i < s.count(); ++i)
        y[std::size_t(i)] = s.yValue(i);
    QCOMPARE(y, storedY);
}

void tst_FastLineSeries::reorderKeepsLabelsAndColours()
{
    TFastLineSeries s;
    s.xValues()->setOrder(TChartValueList::loNone);
    s.addXY(3, 30, QStringLiteral("c"));
    s.addXY(1, 10, QString(), Qt::blue);
    s.addXY(2, 20, QStringLiteral("b"));
    s.addXY(1, 11);
    // Switching the order sorts points already stored. The sort has to be stable, as the two
    // points at X = 1 must stay in arrival order (10, then 11), and it has to move labels and
    // colours along with the values.
    s.xValues()->setOrder(TChartValueList::loAscending);
    QCOMPARE(s.count(), 4);
    const double ys[] = {10, 11, 20, 30};
    const char *labels[] = {"", "", "b", "c"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(s.yValue(i), ys[i]);
        QCOMPARE(s.valueLabel(i), QString::fromLatin1(labels[i]));
        // A point added without a colour reports an invalid QColor, not the series' colour. Only
        // the blue point, moved from index 1 to 0, has one of its own.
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
    // The second round fills a series that has been cleared, so sizes, labels or bounds left over
    // from the first would show.
    for (int round = 0; round < 2; ++round) {
        bool inPlace = true;
        // The call stands before the && in the loop body, so a wrong index does not stop later
        // points from being added. The result is checked once afterwards instead of 300000 times.
        for (int i = 0; i < n; ++i)
            inPlace = s.addXY(i, -i) == i && inPlace;
        QVERIFY(inPlace);
        QCOMPARE(s.addXY(-0.5, 7, QStringLiteral("first")), 0);
        // X is 149999.5. The point inserted at the front has moved X = i to index i + 1, so X =
        // 149999 sits at 150000 and the new point lands right after it, at 150001 = n / 2 + 1.
        QCOMPARE(s.addXY(n / 2 - 0.5, 8), n / 2 + 1);
        QCOMPARE(s.count(), n + 2);
        QCOMPARE(s.xValue(0), -0.5);
        QCOMPARE(s.valueLabel(0), QStringLiteral("first"));
        QCOMPARE(s.yValue(1), 0.0);
        QCOMPARE(s.yValue(n / 2 + 1), 8.0);
        QCOMPARE(s.xValue(n + 1), double(n - 1));
        QCOMPARE(s.yValue(n + 1), double(1 - n));
        const auto b = s.bounds();
        QCOMPARE(b.minX, -0.5);
        QCOMPARE(b.maxX, double(n - 1));
        QCOMPARE(b.minY, double(1 - n));
        QCOMPARE(b.maxY, 8.0);
        s.clear();
        QCOMPARE(s.count(), 0);
        // Index 0 no longer exists here; asking for its label gives an empty string, not the
        // "first" stored before.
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
    // A NaN compares false with everything, so it has no place in an ordered list. The refusal
    // must be complete: no point, no signal, and neither the label nor the colour left behind for
    // the point at index 0.
    QCOMPARE(s.addXY(x, 2, QStringLiteral("label"), Qt::blue), -1);
    QCOMPARE(s.count(), 1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(s.valueLabel(0), QString());
    QCOMPARE(s.valueColor(0), QColor());
    QCOMPARE(s.bounds().maxX, 1.0);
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
    // The point with a non-finite Y is stored but does not count towards the Y bounds, which stay
    // at 0.5 … 0.5.
    const auto b = s.bounds();
    QVERIFY(b.valid);
    QCOMPARE(b.minY, 0.5);
    // A missing point takes both segments touching it away: the gap runs from point 1 to point 3,
    // while columns 25 and 175, in the outer segments, keep their one pixel of ink.
    QCOMPARE(b.maxY, 0.5);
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
    // The samples at columns 25, 75, 125 and 175 are the middles of the four segments. The last
    // segment ends at a point given an invalid colour, which falls back to the series' red just as
    // leaving the colour out does.
    const QImage img = render(s, {201, 101}, {0, 4, 0, 1});
    // A point's colour is that of the segment ending at it.
    QCOMPARE(QColor(img.pixel(25, 50)), QColor(Qt::red));
    QCOMPARE(QColor(img.pixel(75, 50)), QColor(0, 0, 255));
    QCOMPARE(QColor(img.pixel(125, 50)), QColor(0, 0, 255));
    QCOMPARE(QColor(img.pixel(175, 50)), QColor(Qt::red));
}

void tst_FastLineSeries::sparseIsAntialiasedDenseIsNot()
{
    // Sorts the inked pixels into pure red and anything else. Antialiasing blends red with white
    // at the edges, so blended pixels show that it was on.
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

    // 5000 points over 200 columns are about 25 per column. At this density every inked pixel must
    // be pure red: a single blended one fails the test.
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
    // The values are finite but their span is not: 1e308 - (-1e308) exceeds the largest double,
    // about 1.8e308, and becomes infinite.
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
    // Identical points give a dense series without any width or height, so nothing can be divided
    // by its extent.
    QTest::newRow("1e6 equal points")
        << std::vector<double> {1.5} << std::vector<double> {-2.5} << 1000000;
    // The X values are valid, so both points are accepted, yet no finite Y exists. The bounds must
    // still come out finite and in order.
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
    const TFastLineSeries::Bounds b = s.bounds();
    for (double v : {b.minX, b.maxX, b.minY, b.maxY})
        QVERIFY(std::isfinite(v));
    QVERIFY(b.minX <= b.maxX);
    QVERIFY(b.minY <= b.maxY);

    // Drawn over its own extent and over views near and far, it neither
    // crashes, hangs nor paints outside the plot.
    const double lo = b.minX, hi = b.maxX > b.minX ? b.maxX : b.minX + 1;
    const double ylo = b.minY, yhi = b.maxY > b.minY ? b.maxY : b.minY + 1;
    // After the series' own extent come an ordinary view, one whose width overflows to infinity,
    // and one only five denormal steps wide.
    const Range views[] = {{lo, hi, ylo, yhi},
                           {-1, 1, -1, 1},
                           {-1e308, 1e308, -1e308, 1e308},
                           {0, 5 * kDenormMin, -1, 1}};
    for (const Range &v : views) {
        QImage img(120, 80, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // The pixel centres cover columns 20 … 99 and rows 10 … 69. The check below allows one
        // more column at the right and one more row at the bottom.
        s.draw(p, PlotView {QRectF(20.5, 10.5, 79, 59), v.xMin, v.xMax, v.yMin, v.yMax});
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
    // At one pixel per unit, value i lies in column i and row 100 - i. The segment from the second
    // point to the third stays far outside the view and must leave no ink.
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
    // Delivers pending notifications, compares the count since the last step and resets it, so
    // each expected number covers only the calls made since then.
    auto step = [&spy](int expected) {
        // Notification of new points comes from the event loop.
        QCoreApplication::processEvents();
        const int got = int(spy.count());
        spy.clear();
        return got == expected;
    };
    s.addXY(1, 1); // appended in order: the quick path
    QVERIFY(step(1));
    // X = 0 belongs before the last point, and the label and colour need storing too, so this
    // cannot be a plain append. It must still notify once.
    s.addXY(0, 1, QStringLiteral("a"), Qt::blue);
    QVERIFY(step(1));
    s.addXY(kNaN, 1);
    QVERIFY(step(0));
    // Unlike a NaN in X, one in Y is stored as a break in the line, and that counts as a change.
    s.addXY(2, kNaN);
    QVERIFY(step(1));
    s.clear();
    QVERIFY(step(1));
    QCOMPARE(s.count(), 0);
    QCOMPARE(s.bounds().valid, false);
    // Red is the colour the series starts with, so setting it changes nothing and must stay
    // silent.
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
    // Two changes are expected from these five calls: the first setOrder() and the multiplier of
    // 2. The repeated order changes nothing, and the two non-finite multipliers are refused with a
    // warning. ignoreMessage() also fails the test if its warning does not come.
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
    // Shows 50000 of the 1000000 points, about 125 per column. The curve must also enter and leave
    // at the view's edges as the full line does.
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
    // Width 0 makes the pen cosmetic: it stays one device pixel wide at ratio 2, where a width of
    // 1 would cover two.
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
    // Antialiasing stays off, QPainter's default, which is also how the series draws when dense.
    // Otherwise edge pixels would differ all along the curve.
    QPainter p(&expected);
    p.setPen(pen);
    // Half a pixel wider on each side than the area of pixel centres, so the border pixels are
    // covered whole: 0 … 400 by 0 … 300.
    p.setClipRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.drawPolyline(full.data(), int(full.size()));
    p.end();

    int differ = 0;
    int ink = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            ink += isWhite(expected.pixel(x, y)) ? 0 : 1;
            differ += expected.pixel(x, y) != reduced.pixel(x, y) ? 1 : 0;
        }
    // Two blank images would match perfectly, so the reference must first prove that it shows a
    // curve. A few pixels may then differ, as joining fewer points can round a line differently.
    QVERIFY2(ink > 1000, "the reference shows no curve");
    QVERIFY2(differ <= 40,
             qPrintable(QStringLiteral("%1 of %2 curve pixels differ").arg(differ).arg(ink)));
}

void tst_FastLineSeries::chartLifetime()
{
    {
        auto chart = std::make_unique<TChart>();
        // The series is deleted while the chart lives, and must take itself off the chart's list,
        // which would otherwise hold a dangling pointer.
        QPointer<TFastLineSeries> s = new TFastLineSeries;
        s->setParentChart(chart.get());
        QCOMPARE(s->parentChart(), chart.get());
        QCOMPARE(chart->seriesList(), QList<TFastLineSeries *> {s.data()});
        delete s.data();
        QVERIFY(chart->seriesList().isEmpty());
    }
    {
        // Declared before the chart so that it outlives it. The chart's end must clear the series'
        // parent pointer, or the next addXY() could reach a destroyed chart.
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
        // Joining a second chart has to leave the first, so that a series is never listed, and
        // drawn, by both.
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
            // With 45 points the curve is antialiased, so near-red pixels count as well as pure
            // red. Faint edge pixels, with green or blue at 80 or above, are left out of both the
            // count and the position check.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                ++red;
                QVERIFY2(plot.contains(x, y), "curve pixel outside the plot area");
            }
        }
    QVERIFY(red > 100);
}

QTEST_MAIN(tst_FastLineSeries)
#include "tst_fastlineseries.moc"
