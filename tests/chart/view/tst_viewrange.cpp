// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The view arithmetic as exact tables: where values lie on the widget, the
// ranges that panning, zooming and box zooming give, their limits at a few
// ulps and at the largest doubles, and the history of views.

#include "view/ViewHistory.h"
#include "view/ViewRange.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace fpchart;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMin = std::numeric_limits<double>::min(); // smallest normal
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenorm = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A plot of 101 x 51 pixels whose pixel centres run from 10.5 to 110.5 and
// from 20.5 to 70.5, showing x 0 … 200 and y -1 … 1: one pixel is 2 in x
// and 1/25 in y.
PlotView plot()
{
    return {QRectF(10.5, 20.5, 100, 50), {0, 200}, {-1, 1}};
}

// Steps named by small numbers: 0 is the data's own ranges (a reset), n is
// the view x n … n + 1, y the same.
ViewStep step(int n)
{
    if (n == 0)
        return {};
    const Range r {double(n), double(n) + 1};
    return {r, r};
}

int name(const std::optional<ViewStep> &s)
{
    if (!s)
        return -1;
    return s->x ? int(s->x->min) : 0;
}

// Doubles compared bit for bit: QCOMPARE's are fuzzy, and these tables are
// about the last bit.
bool same(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

QByteArray text(double v)
{
    return QByteArray::number(v, 'g', 17);
}

} // namespace

namespace fpchart {

char *toString(const Range &r)
{
    return qstrdup(QByteArray(text(r.min) + " … " + text(r.max)).constData());
}

} // namespace fpchart

#define COMPARE_EXACT(actual, expected)                                                            \
    QVERIFY2(same(actual, expected),                                                               \
             QByteArray(text(actual) + " against " + text(expected)).constData())

Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(PlotView)

class tst_ViewRange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixels_data();
    void pixels();
    void shifted_data();
    void shifted();
    void scaled_data();
    void scaled();
    void atLeastMinimum_data();
    void atLeastMinimum();
    void limits_data();
    void limits();
    void zoomedAbout_data();
    void zoomedAbout();
    void pannedBy_data();
    void pannedBy();
    void boxed_data();
    void boxed();
    void oneAxis_data();
    void oneAxis();
    void history_data();
    void historyFromTheShownView_data();
    void historyFromTheShownView();
    void history();
};

void tst_ViewRange::pixels_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("px");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("py");

    QTest::newRow("lower ends") << 0.0 << 10.5 << -1.0 << 70.5;
    QTest::newRow("upper ends") << 200.0 << 110.5 << 1.0 << 20.5;
    QTest::newRow("a quarter in") << 50.0 << 35.5 << -0.5 << 58.0;
    QTest::newRow("beyond the ends") << -100.0 << -39.5 << 3.0 << -29.5;
}

void tst_ViewRange::pixels()
{
    QFETCH(double, x);
    QFETCH(double, px);
    QFETCH(double, y);
    QFETCH(double, py);
    COMPARE_EXACT(ViewRange::pixelX(plot(), x), px);
    COMPARE_EXACT(ViewRange::pixelY(plot(), y), py);
    COMPARE_EXACT(ViewRange::valueX(plot(), px), x);
    COMPARE_EXACT(ViewRange::valueY(plot(), py), y);
}

void tst_ViewRange::shifted_data()
{
    QTest::addColumn<Range>("range");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<Range>("expected");

    QTest::newRow("a tenth down") << Range {0, 10} << 0.1 << Range {-1, 9};
    QTest::newRow("a quarter up") << Range {0, 10} << -0.25 << Range {2.5, 12.5};
    QTest::newRow("none") << Range {-3, 7} << 0.0 << Range {-3, 7};
    QTest::newRow("a quarter down among the subnormals")
        << Range {3 * kDenorm, 35 * kDenorm} << 0.25 << Range {-5 * kDenorm, 27 * kDenorm};
}

void tst_ViewRange::shifted()
{
    QFETCH(Range, range);
    QFETCH(double, fraction);
    QFETCH(Range, expected);
    QCOMPARE(ViewRange::shifted(range, fraction), expected);
}

void tst_ViewRange::scaled_data()
{
    QTest::addColumn<Range>("range");
    QTest::addColumn<double>("anchor");
    QTest::addColumn<double>("factor");
    QTest::addColumn<Range>("expected");

    const double ulp1 = 0x1p-52; // of the doubles in [1, 2)
    QTest::newRow("in about the middle") << Range {0, 10} << 5.0 << 0.5 << Range {2.5, 7.5};
    QTest::newRow("out about an end") << Range {0, 10} << 0.0 << 2.0 << Range {0, 20};
    QTest::newRow("in about the upper end") << Range {-1, 1} << 1.0 << 0.25 << Range {0.5, 1};
    QTest::newRow("anchor outside") << Range {0, 4} << 8.0 << 0.5 << Range {4, 6};
    // Out past the largest doubles: cut there.
    QTest::newRow("out past the doubles")
        << Range {-1e308, 1e308} << 0.0 << 4.0 << Range {-kMax, kMax};
    // In below 16 ulps: stops there, centred on the anchor.
    QTest::newRow("in to the ulps")
        << Range {1, 1 + 64 * ulp1} << 1.0 << 0.125 << Range {1 - 0x1p-49, 1 + 0x1p-49};
    QTest::newRow("already at the ulps")
        << Range {1 - 0x1p-49, 1 + 0x1p-49} << 1.0 << 0.5 << Range {1 - 0x1p-49, 1 + 0x1p-49};
    // The smallest normals are like any others: a zoom goes on past them,
    // as far as 16 ulps, of 2^-1052 near 2^-1000 and of one subnormal near
    // zero, exactly as for 1.
    QTest::newRow("in past the smallest normals")
        << Range {-64 * kMin, 64 * kMin} << 0.0 << 0.0625 << Range {-4 * kMin, 4 * kMin};
    QTest::newRow("in to the ulps near 2^-1000")
        << Range {0x1p-1000, 0x1p-1000 + 64 * 0x1p-1052} << 0x1p-1000 << 0.125
        << Range {0x1p-1000 - 0x1p-1049, 0x1p-1000 + 0x1p-1049};
    QTest::newRow("in to the subnormal ulps") << Range {-64 * kDenorm, 64 * kDenorm} << 0.0
                                              << 0.0625 << Range {-8 * kDenorm, 8 * kDenorm};
    // Odd subnormals, which halves would round.
    QTest::newRow("in about an odd subnormal") << Range {kDenorm, 33 * kDenorm} << 17 * kDenorm
                                               << 0.5 << Range {9 * kDenorm, 25 * kDenorm};
}

void tst_ViewRange::scaled()
{
    QFETCH(Range, range);
    QFETCH(double, anchor);
    QFETCH(double, factor);
    QFETCH(Range, expected);
    QCOMPARE(ViewRange::scaled(range, anchor, factor), expected);
}

void tst_ViewRange::atLeastMinimum_data()
{
    QTest::addColumn<Range>("range");
    QTest::addColumn<Range>("expected");

    QTest::newRow("wide enough") << Range {0, 1} << Range {0, 1};
    // 16 ulps of 5 (ulp 2^-50) around it.
    QTest::newRow("one value") << Range {5, 5} << Range {5 - 0x1p-47, 5 + 0x1p-47};
    QTest::newRow("zero") << Range {0, 0} << Range {-8 * kDenorm, 8 * kDenorm};
    QTest::newRow("odd subnormals")
        << Range {3 * kDenorm, 5 * kDenorm} << Range {-4 * kDenorm, 12 * kDenorm};
}

void tst_ViewRange::atLeastMinimum()
{
    QFETCH(Range, range);
    QFETCH(Range, expected);
    QCOMPARE(ViewRange::atLeastMinimum(range), expected);
}

// At the largest doubles a range stops there: it touches the limit, stays
// finite, and a pan keeps its width to the rounding of halves that large. The
// narrowest range there is 16 ulps of 2^971, or one more where halves round.
void tst_ViewRange::limits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Range>("range");
    QTest::addColumn<double>("by");
    QTest::addColumn<double>("edge"); // the limit the result ends on
    QTest::addColumn<double>("halfWidth"); // max / 2 - min / 2 of the result
    QTest::addColumn<double>("tolerance"); // relative, of halfWidth

    const double halves = 0x1p-50;
    QTest::newRow("pan against the top")
        << QStringLiteral("shift") << Range {0, kMax} << -0.5 << kMax << kMax / 2 << halves;
    QTest::newRow("pan against the bottom")
        << QStringLiteral("shift") << Range {-kMax, 0} << 0.75 << -kMax << kMax / 2 << halves;
    QTest::newRow("pan of all doubles")
        << QStringLiteral("shift") << Range {-kMax, kMax} << 0.25 << -kMax << kMax << halves;
    QTest::newRow("zoom out about the top")
        << QStringLiteral("scale") << Range {kMax / 2, kMax} << 8.0 << kMax << kMax << halves;
    QTest::newRow("the largest double alone")
        << QStringLiteral("widen") << Range {kMax, kMax} << 0.0 << kMax << 0x1p974 << 1.0 / 16;
    QTest::newRow("the lowest double alone")
        << QStringLiteral("widen") << Range {-kMax, -kMax} << 0.0 << -kMax << 0x1p974 << 1.0 / 16;
}

void tst_ViewRange::limits()
{
    QFETCH(QString, operation);
    QFETCH(Range, range);
    QFETCH(double, by);
    QFETCH(double, edge);
    QFETCH(double, halfWidth);
    QFETCH(double, tolerance);
    const Range got = operation == QLatin1String("shift") ? ViewRange::shifted(range, by)
        : operation == QLatin1String("scale")             ? ViewRange::scaled(range, range.max, by)
                                                          : ViewRange::atLeastMinimum(range);
    QVERIFY(std::isfinite(got.min) && std::isfinite(got.max) && got.min < got.max);
    QVERIFY2(got.min == edge || got.max == edge,
             qPrintable(QStringLiteral("%1 … %2").arg(got.min).arg(got.max)));
    const double half = got.max / 2 - got.min / 2;
    QVERIFY2(half >= halfWidth * (1 - 0x1p-50) && half <= halfWidth * (1 + tolerance),
             qPrintable(QStringLiteral("%1 against %2").arg(half).arg(halfWidth)));
}

void tst_ViewRange::zoomedAbout_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Range>("x");
    QTest::addColumn<Range>("y");

    // (60.5, 45.5) shows x 100, y 0.
    QTest::newRow("in at the middle")
        << QPointF(60.5, 45.5) << 0.5 << true << Range {50, 150} << Range {-0.5, 0.5};
    QTest::newRow("out at a corner")
        << QPointF(10.5, 70.5) << 2.0 << true << Range {0, 400} << Range {-1, 3};
    QTest::newRow("factor 0") << QPointF(60.5, 45.5) << 0.0 << false << Range {} << Range {};
    QTest::newRow("negative") << QPointF(60.5, 45.5) << -0.5 << false << Range {} << Range {};
    QTest::newRow("NaN") << QPointF(60.5, 45.5) << kNaN << false << Range {} << Range {};
    QTest::newRow("infinite") << QPointF(60.5, 45.5) << kInf << false << Range {} << Range {};
}

void tst_ViewRange::zoomedAbout()
{
    QFETCH(QPointF, centre);
    QFETCH(double, factor);
    QFETCH(bool, shown);
    QFETCH(Range, x);
    QFETCH(Range, y);
    const std::optional<PlotView> got = ViewRange::zoomedAbout(plot(), centre, factor);
    QCOMPARE(bool(got), shown);
    if (!got)
        return;
    QCOMPARE(got->area, plot().area);
    QCOMPARE(got->x, x);
    QCOMPARE(got->y, y);
}

void tst_ViewRange::pannedBy_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QPointF>("pixels");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Range>("x");
    QTest::addColumn<Range>("y");

    const QRectF area = plot().area;
    // The data follows the mouse: right and down move the ranges left and up.
    QTest::newRow("right and down")
        << area << QPointF(10, 5) << true << Range {-20, 180} << Range {-0.8, 1.2};
    QTest::newRow("left") << area << QPointF(-25, 0) << true << Range {50, 250} << Range {-1, 1};
    QTest::newRow("no plot") << QRectF(10.5, 20.5, 0, 50) << QPointF(10, 5) << false << Range {}
                             << Range {};
}

void tst_ViewRange::pannedBy()
{
    QFETCH(QRectF, area);
    QFETCH(QPointF, pixels);
    QFETCH(bool, shown);
    QFETCH(Range, x);
    QFETCH(Range, y);
    PlotView view = plot();
    view.area = area;
    const std::optional<PlotView> got = ViewRange::pannedBy(view, pixels);
    QCOMPARE(bool(got), shown);
    if (!got)
        return;
    QCOMPARE(got->x, x);
    QCOMPARE(got->y, y);
}

void tst_ViewRange::boxed_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Range>("x");
    QTest::addColumn<Range>("y");

    QTest::newRow("upper left quarter") << QRectF(QPointF(35.5, 20.5), QPointF(60.5, 45.5)) << true
                                        << Range {50, 100} << Range {0, 1};
    QTest::newRow("drawn backwards") << QRectF(QPointF(60.5, 45.5), QPointF(35.5, 20.5)) << true
                                     << Range {50, 100} << Range {0, 1};
    // The plot's pixels reach half a pixel beyond the centres of its outer
    // ones: one pixel is 2 in x and 1/25 in y.
    QTest::newRow("out to the plot's left and top edges")
        << QRectF(QPointF(10, 20), QPointF(60.5, 45.5)) << true << Range {-1, 100}
        << Range {0, 1.02};
    // A box with no width or height, or reaching past the plot, shows
    // nothing: refused.
    QTest::newRow("a line") << QRectF(QPointF(60.5, 20.5), QPointF(60.5, 45.5)) << false << Range {}
                            << Range {};
    QTest::newRow("a point") << QRectF(QPointF(60.5, 45.5), QPointF(60.5, 45.5)) << false
                             << Range {} << Range {};
    QTest::newRow("an empty rectangle") << QRectF() << false << Range {} << Range {};
    QTest::newRow("past the left edge")
        << QRectF(QPointF(9.5, 30), QPointF(40, 60)) << false << Range {} << Range {};
    QTest::newRow("past the bottom edge")
        << QRectF(QPointF(20, 30), QPointF(40, 71.5)) << false << Range {} << Range {};
    QTest::newRow("wholly outside")
        << QRectF(QPointF(200, 100), QPointF(240, 160)) << false << Range {} << Range {};
    QTest::newRow("around the plot")
        << QRectF(QPointF(0, 0), QPointF(400, 300)) << false << Range {} << Range {};
    QTest::newRow("a NaN corner") << QRectF(QPointF(kNaN, 30), QPointF(40, 60)) << false << Range {}
                                  << Range {};
}

void tst_ViewRange::boxed()
{
    QFETCH(QRectF, box);
    QFETCH(bool, shown);
    QFETCH(Range, x);
    QFETCH(Range, y);
    const std::optional<PlotView> got = ViewRange::boxed(plot(), box);
    QCOMPARE(bool(got), shown);
    if (!got)
        return;
    QCOMPARE(got->x, x);
    QCOMPARE(got->y, y);
}

// One axis alone, over its labels: the other range stays exactly as it was.
void tst_ViewRange::oneAxis_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("axes");
    QTest::addColumn<PlotView>("view");
    QTest::addColumn<QPointF>("at"); // zoom: the centre; pan: the pixels moved
    QTest::addColumn<Range>("x");
    QTest::addColumn<Range>("y");

    const PlotView subnormal {plot().area, {0, 200}, {kDenorm, 3 * kDenorm}};
    const int h = Qt::Horizontal;
    const int v = Qt::Vertical;
    QTest::newRow("zoom x in") << QStringLiteral("zoom") << h << plot() << QPointF(60.5, 45.5)
                               << Range {50, 150} << Range {-1, 1};
    QTest::newRow("zoom y in") << QStringLiteral("zoom") << v << plot() << QPointF(60.5, 45.5)
                               << Range {0, 200} << Range {-0.5, 0.5};
    QTest::newRow("pan x") << QStringLiteral("pan") << h << plot() << QPointF(10, 5)
                           << Range {-20, 180} << Range {-1, 1};
    QTest::newRow("pan y") << QStringLiteral("pan") << v << plot() << QPointF(10, 5)
                           << Range {0, 200} << Range {-0.8, 1.2};
    QTest::newRow("zoom x beside subnormal y")
        << QStringLiteral("zoom") << h << subnormal << QPointF(60.5, 45.5) << Range {50, 150}
        << Range {kDenorm, 3 * kDenorm};
    QTest::newRow("pan x beside subnormal y")
        << QStringLiteral("pan") << h << subnormal << QPointF(10, 5) << Range {-20, 180}
        << Range {kDenorm, 3 * kDenorm};
}

void tst_ViewRange::oneAxis()
{
    QFETCH(QString, operation);
    QFETCH(int, axes);
    QFETCH(PlotView, view);
    QFETCH(QPointF, at);
    QFETCH(Range, x);
    QFETCH(Range, y);
    const Qt::Orientations along(axes);
    const std::optional<PlotView> got = operation == QLatin1String("zoom")
        ? ViewRange::zoomedAbout(view, at, 0.5, along)
        : ViewRange::pannedBy(view, at, along);
    QVERIFY(got);
    QCOMPARE(got->x, x);
    QCOMPARE(got->y, y);
}

void tst_ViewRange::history_data()
{
    // Operations: "r a b" records a change from step a to step b, "b" goes
    // back and "f" forward; each "b" and "f" gives a step (-1 for none).
    QTest::addColumn<QByteArrayList>("operations");
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("canGoBack");
    QTest::addColumn<bool>("canGoForward");

    QTest::newRow("nothing yet") << QByteArrayList {} << QList<int> {} << -1 << 0 << false << false;
    QTest::newRow("a first step keeps where it started")
        << QByteArrayList {"r 0 1"} << QList<int> {} << 1 << 2 << true << false;
    QTest::newRow("back and forward") << QByteArrayList {"r 0 1", "r 1 2", "b", "b", "f"}
                                      << QList<int> {1, 0, 1} << 1 << 3 << true << true;
    QTest::newRow("back past the first step")
        << QByteArrayList {"r 0 1", "b", "b"} << QList<int> {0, -1} << 0 << 2 << false << true;
    QTest::newRow("forward past the last step")
        << QByteArrayList {"r 0 1", "f"} << QList<int> {-1} << 1 << 2 << true << false;
    QTest::newRow("a new step drops those ahead")
        << QByteArrayList {"r 0 1", "r 1 2", "r 2 3", "b", "b", "r 1 4"} << QList<int> {2, 1} << 4
        << 3 << true << false;
    QTest::newRow("changed by other means between steps")
        << QByteArrayList {"r 0 1", "r 5 6", "b", "b"} << QList<int> {5, 1} << 1 << 4 << true
        << true;
    QTest::newRow("no change records nothing")
        << QByteArrayList {"r 3 3", "r 0 1", "r 1 1"} << QList<int> {} << 1 << 2 << true << false;
    QTest::newRow("a reset is a step like the others")
        << QByteArrayList {"r 0 3", "r 3 0", "b", "f"} << QList<int> {3, 0} << 0 << 3 << true
        << false;
    QByteArrayList many;
    for (int i = 1; i <= 150; ++i)
        many << "r " + QByteArray::number(i) + ' ' + QByteArray::number(i + 1);
    QTest::newRow("only the last hundred steps")
        << many << QList<int> {} << 151 << 100 << true << false;
}

void tst_ViewRange::history()
{
    QFETCH(QByteArrayList, operations);
    QFETCH(QList<int>, given);
    QFETCH(int, current);
    QFETCH(int, size);
    QFETCH(bool, canGoBack);
    QFETCH(bool, canGoForward);

    ViewHistory h;
    QList<int> got;
    for (const QByteArray &op : operations) {
        const QByteArrayList parts = op.split(' ');
        if (parts[0] == "r")
            h.record(step(parts[1].toInt()), step(parts[2].toInt()));
        else if (parts[0] == "b")
            got << name(h.back());
        else
            got << name(h.forward());
    }
    QCOMPARE(got, given);
    QCOMPARE(name(h.current()), current);
    QCOMPARE(int(h.size()), size);
    QCOMPARE(h.canGoBack(), canGoBack);
    QCOMPARE(h.canGoForward(), canGoForward);

    // Going back as far as it goes, then forward again, ends where it was.
    const std::optional<ViewStep> here = h.current();
    int backs = 0;
    while (h.back())
        ++backs;
    for (int i = 0; i < backs; ++i)
        QVERIFY(h.forward());
    QCOMPARE(name(h.current()), name(here));
}

// Stepping from the view on screen: where it is not the current step, the
// view was changed by other means, and it counts as a step of its own.
void tst_ViewRange::historyFromTheShownView_data()
{
    // After "r 0 1", "r 1 2" (steps 0, 1, 2, at 2) and "b" (at 1), with
    // view `shown` on screen.
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("canGoBack");
    QTest::addColumn<bool>("canGoForward");
    QTest::addColumn<int>("back"); // what a step back gives, -1 for none
    QTest::addColumn<int>("forward"); // what a step forward gives instead

    QTest::newRow("the current step") << 1 << true << true << 0 << 2;
    QTest::newRow("another view") << 7 << true << false << 1 << -1;
    QTest::newRow("the data's own ranges") << 0 << true << false << 1 << -1;
}

void tst_ViewRange::historyFromTheShownView()
{
    QFETCH(int, shown);
    QFETCH(bool, canGoBack);
    QFETCH(bool, canGoForward);
    QFETCH(int, back);
    QFETCH(int, forward);
    ViewHistory h;
    h.record(step(0), step(1));
    h.record(step(1), step(2));
    h.back();
    QCOMPARE(h.canGoBack(step(shown)), canGoBack);
    QCOMPARE(h.canGoForward(step(shown)), canGoForward);
    ViewHistory other = h;
    QCOMPARE(name(h.back(step(shown))), back);
    QCOMPARE(name(other.forward(step(shown))), forward);
    // Nothing at all to go back to before the first step.
    QVERIFY(!ViewHistory().canGoBack(step(3)));
    QVERIFY(!ViewHistory().back(step(3)));
}

QTEST_APPLESS_MAIN(tst_ViewRange)
#include "tst_viewrange.moc"
