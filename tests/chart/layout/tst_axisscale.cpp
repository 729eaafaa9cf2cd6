// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Axes at every magnitude and every zoom, as exact tables: automatic ranges
// that fit data near 1e-300 and among the subnormals, the narrowest range
// worth showing, where a value lies on an axis, labels there, and bottom
// labels that keep their separation however long a deep zoom makes them.

#include "../ChartSamples.h"
#include "layout/AxisTicks.h"
#include "layout/ChartLayout.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace fpchart;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kDenorm = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Doubles compared bit for bit: QCOMPARE's are fuzzy.
bool same(double a, double b)
{
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}

QByteArray text(double v)
{
    return QByteArray::number(v, 'g', 17);
}

#define COMPARE_EXACT(actual, expected)                                                            \
    QVERIFY2(same(actual, expected),                                                               \
             QByteArray(text(actual) + " against " + text(expected)).constData())

// Every character 6 pixels wide, lines 13 high, as in the layout's tables.
class FakeMetrics : public TextMetrics
{
public:
    int lineHeight() const override { return 13; }
    int width(const QString &t) const override { return 6 * static_cast<int>(t.size()); }
};

Extents extentsOf(const std::vector<chartsamples::Point> &samples)
{
    Extents e;
    e.valid = true;
    e.x = {samples.front().x, samples.front().x};
    e.y = {samples.front().y, samples.front().y};
    for (const chartsamples::Point &p : samples) {
        e.x = {std::min(e.x.min, p.x), std::max(e.x.max, p.x)};
        e.y = {std::min(e.y.min, p.y), std::max(e.y.max, p.y)};
    }
    return e;
}

// A chart of the program's window after its plot command: title hidden,
// top margin 10, bottom label gap 20 %, its curve on the left axis.
ChartLayoutInput plotted(QSize size, int depth, const QString &legend,
                         const std::vector<chartsamples::Point> &samples)
{
    ChartLayoutInput in;
    in.size = size;
    in.marginTop = 10;
    in.titleVisible = false;
    in.titleText = QStringList {QString()};
    in.chart3DPercent = depth;
    in.bottom.labelsSeparation = 20;
    in.legendEntries.append({QColor(Qt::red), legend});
    in.data = extentsOf(samples);
    return in;
}

ChartLayoutInput chart1()
{
    return plotted({225, 197}, 15, QStringLiteral("Sin(x)"), chartsamples::sine());
}
ChartLayoutInput chart2()
{
    return plotted({505, 157}, 15, QStringLiteral("Series3"), chartsamples::expInverse());
}
ChartLayoutInput chart3()
{
    return plotted({217, 205}, 10, QStringLiteral("Series2"), chartsamples::inverseRoot());
}

ChartLayoutInput zoomedTo(ChartLayoutInput in, Range x)
{
    in.bottom.automatic = false;
    in.bottom.range = x;
    return in;
}

// Where two neighbouring labels come closer than their axis allows: the
// gap is the separation's percent of the label size, the widest label's
// width on the bottom axis and the line height on the left one.
QString crowded(const ChartLayout &l, const ChartLayoutInput &in, const TextMetrics &metrics)
{
    int widest = 1;
    for (const ChartLayout::Label &label : l.x.labels)
        widest = std::max(widest, label.box.width());
    const double xGap = widest * in.bottom.labelsSeparation / 100.0;
    for (qsizetype k = 1; k < l.x.labels.size(); ++k) {
        const QRect a = l.x.labels[k - 1].box;
        const QRect b = l.x.labels[k].box;
        if (b.left() - (a.right() + 1) < xGap)
            return QStringLiteral("bottom %1 and %2: %3 px, %4 wanted")
                .arg(l.x.labels[k - 1].text, l.x.labels[k].text)
                .arg(b.left() - (a.right() + 1))
                .arg(xGap);
    }
    const double yGap = metrics.lineHeight() * in.left.labelsSeparation / 100.0;
    for (qsizetype k = 1; k < l.y.labels.size(); ++k) {
        const QRect lower = l.y.labels[k - 1].box;
        const QRect upper = l.y.labels[k].box;
        if (lower.top() - (upper.bottom() + 1) < yGap)
            return QStringLiteral("left %1 and %2").arg(l.y.labels[k - 1].text, l.y.labels[k].text);
    }
    for (const ChartLayout::Label &label : l.x.labels) {
        if (!l.inner.contains(label.box))
            return QStringLiteral("bottom %1 outside the panel").arg(label.text);
    }
    return {};
}

} // namespace

namespace fpchart {

char *toString(const Range &r)
{
    return qstrdup(QByteArray(text(r.min) + " … " + text(r.max)).constData());
}

} // namespace fpchart

Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(ChartLayoutInput)

class tst_AxisScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void autoRange_data();
    void autoRange();
    void minimumSpan_data();
    void minimumSpan();
    void fraction_data();
    void fraction();
    void ticksAmongSubnormals();
    void bottomLabelsKeepApart_data();
    void bottomLabelsKeepApart();
    void labelsApartAtEveryZoom_data();
    void labelsApartAtEveryZoom();
};

// Automatic axes fit any finite data: its own extent where that is wider
// than the narrowest range, else a tenth of the value, or that narrowest
// range, either side.
void tst_AxisScale::autoRange_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<Range>("expected");

    QTest::newRow("near 1e-300") << -1e-300 << 1e-300 << Range {-1e-300, 1e-300};
    QTest::newRow("a 1e-300 sine") << -9.973810616980933e-301 << 9.973810616980933e-301
                                   << Range {-9.973810616980933e-301, 9.973810616980933e-301};
    QTest::newRow("subnormals") << kDenorm << 40 * kDenorm << Range {kDenorm, 40 * kDenorm};
    QTest::newRow("subnormals about zero") << -3e-310 << 5e-310 << Range {-3e-310, 5e-310};
    QTest::newRow("the largest subnormal and the smallest normal")
        << std::numeric_limits<double>::min() - kDenorm
        << std::numeric_limits<double>::min()
        // One ulp apart: a tenth of their middle, which rounds to the
        // smallest normal, either side.
        << Range {std::numeric_limits<double>::min() - std::numeric_limits<double>::min() / 10,
                  std::numeric_limits<double>::min() + std::numeric_limits<double>::min() / 10};
    // Narrower than 16 subnormals: that many around the middle, 1.5 or 2.5
    // subnormals, which round to the even 2.
    QTest::newRow("two subnormals") << kDenorm << 2 * kDenorm << Range {-6 * kDenorm, 10 * kDenorm};
    QTest::newRow("zero and five subnormals")
        << 0.0 << 5 * kDenorm << Range {-6 * kDenorm, 10 * kDenorm};
    QTest::newRow("one subnormal")
        << 3 * kDenorm << 3 * kDenorm << Range {-5 * kDenorm, 11 * kDenorm};
    // A power of two alone: a tenth of it either side, exact to rounding.
    QTest::newRow("2^-1000 alone")
        << 0x1p-1000 << 0x1p-1000 << Range {0x1p-1000 - 0x1p-1000 / 10, 0x1p-1000 + 0x1p-1000 / 10};
    QTest::newRow("all zero") << 0.0 << 0.0 << Range {-1, 1};
}

void tst_AxisScale::autoRange()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(Range, expected);
    const Range got = AxisTicks::autoRange(lo, hi, true);
    COMPARE_EXACT(got.min, expected.min);
    COMPARE_EXACT(got.max, expected.max);
    QVERIFY(got.min <= lo && hi <= got.max);
}

void tst_AxisScale::minimumSpan_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("span");

    QTest::newRow("about 1") << 1.0 << 1.5 << 0x1p-48; // ulp 2^-52
    QTest::newRow("the larger end decides") << -3.0 << 1.0 << 0x1p-47;
    QTest::newRow("near 1e-300") << 1e-300 << 1e-300 << 0x1p-1045; // ulp 2^-1049
    QTest::newRow("among the subnormals") << kDenorm << 3e-310 << 16 * kDenorm;
    QTest::newRow("zero") << 0.0 << 0.0 << 16 * kDenorm;
    QTest::newRow("the largest doubles") << -kMax << kMax << 0x1p975; // ulp 2^971
}

void tst_AxisScale::minimumSpan()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, span);
    COMPARE_EXACT(AxisTicks::minimumSpan(lo, hi), span);
}

void tst_AxisScale::fraction_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("expected");

    QTest::newRow("a quarter") << 0.25 << 0.0 << 1.0 << 0.25;
    QTest::newRow("middle of all doubles") << 0.0 << -kMax << kMax << 0.5;
    QTest::newRow("top of all doubles") << kMax << -kMax << kMax << 1.0;
    QTest::newRow("a quarter near 2^-1000") << 0x1.4p-1000 << 0x1p-1000 << 0x1p-999 << 0.25;
    // In halves these would lose their last bit.
    QTest::newRow("middle of odd subnormals") << 3 * kDenorm << kDenorm << 5 * kDenorm << 0.5;
    QTest::newRow("one subnormal of two") << kDenorm << 0.0 << 2 * kDenorm << 0.5;
    QTest::newRow("a subnormal below") << 0.0 << kDenorm << 3 * kDenorm << -0.5;
    QTest::newRow("far beyond a narrow range") << kMax << 0.0 << 1.0 << kMax;
    QTest::newRow("beyond the doubles") << kMax << -kDenorm << kDenorm << kInf;
    QTest::newRow("below the doubles") << -kMax << -kDenorm << kDenorm << -kInf;
    QTest::newRow("not a number") << kNaN << 0.0 << 1.0 << -kInf;
    QTest::newRow("an empty range") << 1.0 << 2.0 << 2.0 << 0.0;
}

void tst_AxisScale::fraction()
{
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, expected);
    COMPARE_EXACT(AxisTicks::fraction(value, min, max), expected);
}

// Sixteen subnormals get labels at every second one, named as the decimals
// they round from.
void tst_AxisScale::ticksAmongSubnormals()
{
    const AxisTicks::Ticks ticks = AxisTicks::niceTicks(-8 * kDenorm, 8 * kDenorm, 10);
    QCOMPARE(ticks.step, (AxisTicks::Step {1, -323}));
    QList<double> expected;
    for (int k = -4; k <= 4; ++k)
        expected << 2 * k * kDenorm;
    QCOMPARE(ticks.values.size(), expected.size());
    QStringList texts;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        COMPARE_EXACT(ticks.values[i], expected[i]);
        texts << AxisTicks::format(ticks.values[i], ticks.step, 8 * kDenorm);
    }
    QCOMPARE(texts.join(QLatin1Char(' ')),
             QStringLiteral("-4e-323 -3e-323 -2e-323 -1e-323 0 1e-323 2e-323 3e-323 4e-323"));
}

// Zoomed into Chart1 and Chart2, where the label cap alone lets labels
// crowd: with few labels a step may be nearly a step's worth finer than
// the cap assumes, and a long label kept inside the panel at the left end
// moves towards its neighbour.
void tst_AxisScale::bottomLabelsKeepApart_data()
{
    QTest::addColumn<ChartLayoutInput>("input");
    QTest::addColumn<QRect>("plot");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<QRect>>("boxes");

    const auto box = [](int left, int width) { return QRect(left, 179, width, 13); };
    const auto box2 = [](int left, int width) { return QRect(left, 139, width, 13); };
    // Steps of 0.1 would leave 2 px between 18 px labels, which want 3.6.
    QTest::newRow("Chart1, 0.62 … 1.06")
        << zoomedTo(chart1(), {0.6158781179838789, 1.0648307058373756}) << QRect(38, 38, 91, 134)
        << QStringList {QStringLiteral("0.8"), QStringLiteral("1")}
        << QList<QRect> {box(66, 18), box(112, 6)};
    // Steps of 1e-4 would leave 6 px between 36 px labels, which want 7.2.
    QTest::newRow("Chart2, 0.87051 … 0.87137")
        << zoomedTo(chart2(), {0.8705065225114912, 0.8713749231118735}) << QRect(32, 35, 370, 97)
        << QStringList {QStringLiteral("0.8706"), QStringLiteral("0.8708"), QStringLiteral("0.871"),
                        QStringLiteral("0.8712")}
        << QList<QRect> {box2(54, 36), box2(139, 36), box2(227, 30), box2(309, 36)};
    // Steps of 5e-13: the first label, 90 px wide at column 32, is kept
    // inside from x 1 on, 16 px from the next, which wants 19.2.
    QTest::newRow("Chart2, kept inside at the left")
        << zoomedTo(chart2(), {12.123456789122999, 12.123456789124498}) << QRect(32, 35, 370, 97)
        << QStringList {QStringLiteral("12.123456789123"), QStringLiteral("12.123456789124")}
        << QList<QRect> {box2(1, 90), box2(234, 90)};
}

void tst_AxisScale::bottomLabelsKeepApart()
{
    QFETCH(ChartLayoutInput, input);
    QFETCH(QRect, plot);
    QFETCH(QStringList, texts);
    QFETCH(QList<QRect>, boxes);
    const ChartLayout l = computeChartLayout(input, FakeMetrics());
    QCOMPARE(l.plot, plot);
    QCOMPARE(l.x.texts(), texts);
    QCOMPARE(l.x.labels.size(), boxes.size());
    for (qsizetype i = 0; i < boxes.size(); ++i)
        QCOMPARE(l.x.labels[i].box, boxes[i]);
}

void tst_AxisScale::labelsApartAtEveryZoom_data()
{
    QTest::addColumn<ChartLayoutInput>("input");
    QTest::addColumn<double>("anchor");

    QTest::newRow("Chart1 about 0.871") << chart1() << 0.871;
    QTest::newRow("Chart1 about -6.3") << chart1() << -6.3;
    QTest::newRow("Chart2 about 12.125") << chart2() << 12.125;
    QTest::newRow("Chart2 about 1") << chart2() << 1.0;
    QTest::newRow("Chart3 about 13.685") << chart3() << 13.685;
    QTest::newRow("Chart3 about 21.999") << chart3() << 21.999;
    ChartLayoutInput tiny = chart2();
    tiny.data.x = {-1e-300, 1e-300};
    QTest::newRow("Chart2 near 1e-300") << tiny << 3e-301;
    ChartLayoutInput denormal = chart2();
    denormal.data.x = {-1000 * kDenorm, 1000 * kDenorm};
    QTest::newRow("Chart2 among the subnormals") << denormal << 7 * kDenorm;
}

// From the data's range down to a few ulps, as the wheel zooms about one
// value, no two labels on either axis come closer than their separation.
void tst_AxisScale::labelsApartAtEveryZoom()
{
    QFETCH(ChartLayoutInput, input);
    QFETCH(double, anchor);
    const FakeMetrics metrics;
    Range x = input.data.x;
    int labelled = 0;
    for (int step = 0; step < 400 && x.max - x.min >= AxisTicks::minimumSpan(x.min, x.max);
         ++step) {
        const ChartLayoutInput in = zoomedTo(input, x);
        const ChartLayout l = computeChartLayout(in, metrics);
        const QString fault = crowded(l, in, metrics);
        QVERIFY2(fault.isEmpty(),
                 qPrintable(QStringLiteral("%1 … %2: %3")
                                .arg(x.min, 0, 'g', 17)
                                .arg(x.max, 0, 'g', 17)
                                .arg(fault)));
        labelled += l.x.labels.size() >= 2 ? 1 : 0;
        x = {anchor - (anchor - x.min) * 0.8, anchor + (x.max - anchor) * 0.8};
    }
    QVERIFY(labelled >= 10); // the sweep met real labels, not only empty axes
}

QTEST_APPLESS_MAIN(tst_AxisScale)
#include "tst_axisscale.moc"
