// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Hit testing on plain arrays: the point nearest to a position within the
// readout's radius, found by binary search where X ascends and by a scan
// where it does not, with the same answer.

#include "layout/ChartLayout.h"
#include "model/MinMaxPyramid.h"
#include "view/HitTest.h"

#include <QtTest>

#include <limits>
#include <optional>
#include <vector>

using namespace fpchart;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A plot whose pixel centres run from 0.5 to 100.5 both ways, showing 0 … 100
// on both axes: value v lies at x = v + 0.5 and at y = 100.5 - v.
PlotView plot()
{
    return {QRectF(0.5, 0.5, 100, 100), {0, 100}, {0, 100}};
}

HitQuery query(QPointF pos)
{
    return {plot(), pos, 5, 25, shownArea(QRect(0, 0, 101, 101)), std::size_t(1) << 20};
}

} // namespace

class tst_HitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixelMap();
    void placeAt_data();
    void placeAt();
    void nearest_data();
    void nearest();
    void multipliers();
    void scanIsBounded();
    void searchMatchesScan();
};

void tst_HitTest::pixelMap()
{
    const PixelMap x = PixelMap::x(plot());
    const PixelMap y = PixelMap::y(plot());
    QVERIFY(x(0) == 0.5);
    QVERIFY(x(100) == 100.5);
    QVERIFY(x(25) == 25.5);
    QVERIFY(y(0) == 100.5);
    QVERIFY(y(100) == 0.5);
    QVERIFY(y(25) == 75.5);
    QCOMPARE(shownArea(QRect(3, 4, 10, 20)), QRectF(2.5, 3.5, 11, 21));
}

Q_DECLARE_METATYPE(Place)

void tst_HitTest::placeAt_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Place>("place");

    // See placeAt(): a 3-D plot at x 40 … 239, y 30 … 149, its back wall 15
    // up and right, a bottom label overhanging the plot's right end and a
    // left one its top.
    QTest::newRow("in the plot") << QPoint(100, 100) << Place::Grid;
    QTest::newRow("the plot's first pixel") << QPoint(40, 30) << Place::Grid;
    QTest::newRow("the plot's last pixel") << QPoint(239, 149) << Place::Grid;
    QTest::newRow("the wall's band above") << QPoint(100, 20) << Place::Grid;
    QTest::newRow("the wall's band at the right") << QPoint(245, 100) << Place::Grid;
    QTest::newRow("the wall's top corner") << QPoint(254, 15) << Place::Grid;
    QTest::newRow("above the plot, left of the wall") << QPoint(45, 20) << Place::None;
    QTest::newRow("right of the wall") << QPoint(260, 100) << Place::None;
    QTest::newRow("the row below the plot") << QPoint(100, 150) << Place::BottomAxis;
    QTest::newRow("the panel's last row") << QPoint(100, 198) << Place::BottomAxis;
    QTest::newRow("below the panel") << QPoint(100, 199) << Place::None;
    QTest::newRow("a bottom label past the plot") << QPoint(255, 160) << Place::BottomAxis;
    QTest::newRow("past the plot, past the label") << QPoint(265, 160) << Place::None;
    QTest::newRow("the column left of the plot") << QPoint(39, 100) << Place::LeftAxis;
    QTest::newRow("the panel's first column") << QPoint(1, 100) << Place::LeftAxis;
    QTest::newRow("left of the panel") << QPoint(0, 100) << Place::None;
    QTest::newRow("a left label above the plot") << QPoint(10, 26) << Place::LeftAxis;
    QTest::newRow("above the plot, past the label") << QPoint(10, 20) << Place::None;
    QTest::newRow("below and left of the plot") << QPoint(20, 160) << Place::None;
}

void tst_HitTest::placeAt()
{
    QFETCH(QPoint, pos);
    QFETCH(Place, place);
    ChartLayout l;
    l.rect = QRect(0, 0, 300, 200);
    l.inner = QRect(1, 1, 298, 198);
    l.plot = QRect(40, 30, 200, 120);
    l.back = QRect(QPoint(54, 15), QPoint(254, 135));
    l.depth = 15;
    l.x.labels.append({1, QStringLiteral("1"), 239, QRect(230, 157, 30, 13)});
    l.y.labels.append({1, QStringLiteral("1"), 30, QRect(1, 24, 30, 13)});
    QCOMPARE(fpchart::placeAt(l, pos), place);
    // Without a plot nothing is anywhere.
    l.plot = QRect();
    QCOMPARE(fpchart::placeAt(l, pos), Place::None);
}

void tst_HitTest::nearest_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("y");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("within"); // squared pixels a hit must beat or equal
    QTest::addColumn<int>("index"); // -1: no hit
    QTest::addColumn<double>("distance2");

    const QList<double> x {10, 20, 30, 40};
    const QList<double> flat {50, 50, 50, 50};
    QTest::newRow("on a point") << x << flat << QPointF(20.5, 50.5) << 25.0 << 1 << 0.0;
    QTest::newRow("nearer one side") << x << flat << QPointF(26.5, 50.5) << 25.0 << 2 << 16.0;
    QTest::newRow("off in y") << x << flat << QPointF(20.5, 47.5) << 25.0 << 1 << 9.0;
    QTest::newRow("both ways") << x << flat << QPointF(23.5, 46.5) << 25.0 << 1 << 25.0;
    // Equally near two points, the later one reads.
    QTest::newRow("a tie") << x << flat << QPointF(25.5, 50.5) << 25.0 << 2 << 25.0;
    QTest::newRow("beyond the radius") << QList<double> {10, 30} << QList<double> {50, 50}
                                       << QPointF(20.5, 50.5) << 25.0 << -1 << 0.0;
    // Another series already has a point nearer than this one's.
    QTest::newRow("a nearer one elsewhere") << x << flat << QPointF(23.5, 50.5) << 4.0 << -1 << 0.0;
    QTest::newRow("a break is not a point")
        << x << QList<double> {50, kNaN, 50, 50} << QPointF(21.5, 50.5) << 25.0 << -1 << 0.0;
    // Outside the plot's pixels a point does not show and does not read.
    QTest::newRow("outside the plot") << QList<double> {-2, 50} << QList<double> {50, 50}
                                      << QPointF(0.5, 50.5) << 25.0 << -1 << 0.0;
    QTest::newRow("on the plot's edge") << QList<double> {0, 50} << QList<double> {50, 50}
                                        << QPointF(1.5, 50.5) << 25.0 << 0 << 1.0;
    QTest::newRow("equal X") << QList<double> {20, 20, 20} << QList<double> {40, 50, 60}
                             << QPointF(20.5, 49.5) << 25.0 << 1 << 1.0;
    // Several points within the radius: the nearest reads, wherever it
    // comes among them, and of equally near ones the later.
    const QList<double> several {30, 31, 33, 36};
    const QList<double> level {50, 50, 50, 50};
    QTest::newRow("several, the nearest first")
        << several << level << QPointF(29.5, 50.5) << 25.0 << 0 << 1.0;
    QTest::newRow("several, the nearest in between")
        << several << level << QPointF(34.5, 50.5) << 25.0 << 2 << 1.0;
    QTest::newRow("several, the nearest last")
        << several << level << QPointF(35.5, 50.5) << 25.0 << 3 << 1.0;
    QTest::newRow("several, two equally near")
        << several << level << QPointF(32.5, 50.5) << 25.0 << 2 << 1.0;
    QTest::newRow("several, nearer across than along")
        << QList<double> {30, 31, 32} << QList<double> {50, 48, 53} << QPointF(31.5, 50.5) << 25.0
        << 0 << 1.0;
}

void tst_HitTest::nearest()
{
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    QFETCH(QPointF, pos);
    QFETCH(double, within);
    QFETCH(int, index);
    QFETCH(double, distance2);
    const std::vector<double> xs(x.begin(), x.end());
    const std::vector<double> ys(y.begin(), y.end());
    Points points;
    points.x = xs.data();
    points.y = ys.data();
    points.count = xs.size();
    HitQuery q = query(pos);
    q.within = within;
    for (bool sorted : {true, false}) {
        const std::optional<NearPoint> hit = nearestPoint(points, sorted, q);
        QCOMPARE(hit ? int(hit->index) : -1, index);
        if (hit) {
            // Exactly: the values as shown, the distance as squared.
            QVERIFY(hit->x == xs[hit->index]);
            QVERIFY(hit->y == ys[hit->index]);
            QVERIFY2(hit->distance2 == distance2, qPrintable(QString::number(hit->distance2)));
        }
    }
}

// Points are found where they are drawn: at their raw values times the
// multipliers, which the hit gives back.
void tst_HitTest::multipliers()
{
    const std::vector<double> xs {5, 10, 15, 20};
    const std::vector<double> ys {-25, -25, -25, -25};
    Points points;
    points.x = xs.data();
    points.y = ys.data();
    points.count = xs.size();
    points.xMultiplier = 2;
    points.yMultiplier = -2;
    for (bool sorted : {true, false}) {
        const std::optional<NearPoint> hit = nearestPoint(points, sorted, query({20.5, 50.5}));
        QVERIFY(hit);
        QCOMPARE(hit->index, std::size_t(1));
        QVERIFY(hit->x == 20.0);
        QVERIFY(hit->y == 50.0);
    }
    // Mirrored X cannot be searched: it is scanned.
    points.xMultiplier = -2;
    const std::vector<double> mirrored {-5, -10, -15, -20};
    points.x = mirrored.data();
    QCOMPARE(nearestPoint(points, true, query({20.5, 50.5}))->index, std::size_t(1));
}

// Without an X order to search, a huge series is read only so far.
void tst_HitTest::scanIsBounded()
{
    std::vector<double> xs(1000);
    std::vector<double> ys(1000, 50);
    for (std::size_t i = 0; i < xs.size(); ++i)
        xs[i] = double(i) / 10;
    Points points;
    points.x = xs.data();
    points.y = ys.data();
    points.count = xs.size();
    HitQuery q = query({80.5, 50.5});
    q.maxScan = 100;
    QVERIFY(!nearestPoint(points, false, q)); // points 0 … 99 lie at x < 10
    const std::optional<NearPoint> searched = nearestPoint(points, true, q);
    QVERIFY(searched);
    QCOMPARE(searched->index, std::size_t(800));
}

// On ascending points of every spacing, the binary search and the scan
// agree at every position across the plot.
void tst_HitTest::searchMatchesScan()
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i < 400; ++i) {
        xs.push_back(i * i / 1600.0); // ever wider apart
        ys.push_back(50 + 40 * std::sin(i / 7.0));
    }
    Points points;
    points.x = xs.data();
    points.y = ys.data();
    points.count = xs.size();
    for (double px = 0; px <= 101; px += 0.75) {
        for (double py = 5; py <= 96; py += 3.5) {
            const auto a = nearestPoint(points, true, query({px, py}));
            const auto b = nearestPoint(points, false, query({px, py}));
            QCOMPARE(bool(a), bool(b));
            if (a)
                QCOMPARE(a->index, b->index);
        }
    }
}

QTEST_APPLESS_MAIN(tst_HitTest)
#include "tst_hittest.moc"
