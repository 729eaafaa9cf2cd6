// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The pure rules under a chart's layout: "nice" label steps and their texts,
// automatic ranges, how many labels fit, and which ink reads on which fill.

#include "layout/AxisTicks.h"
#include "layout/ChartColors.h"

#include <QColor>
#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace fpchart;

namespace {

// About 1.8e308. The distance from -kDoubleMax to kDoubleMax is beyond any double, so a plain max
// - min gives infinity.
constexpr double kDoubleMax = std::numeric_limits<double>::max();

} // namespace

// Needed for the Step column of format_data(), and placed outside the anonymous namespace because
// the macro specialises a Qt template.
Q_DECLARE_METATYPE(AxisTicks::Step)

class tst_LayoutRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void niceTicks_data();
    void niceTicks();
    void extremeTicks();
    void format_data();
    void format();
    void autoRange_data();
    void autoRange();
    void maxLabelCount_data();
    void maxLabelCount();
    void inkRules_data();
    void inkRules();
};

// The step is 1, 2 or 5 times a power of ten, the finest whose multiples within the range, ends
// included, number no more than maxCount. For 1 to 22 with room for 8, ones would give 22 labels
// and twos 11, so fives are taken: 5, 10, 15, 20.
void tst_LayoutRules::niceTicks_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QList<double>>("expected");

    QTest::newRow("tenths") << 0.0 << 1.0 << 11
                            << QList<double> {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
    // maxCount is a hard limit: with eleven tenths and room for ten the count drops to six.
    QTest::newRow("one too few for tenths")
        << 0.0 << 1.0 << 10 << QList<double> {0, 0.2, 0.4, 0.6, 0.8, 1};
    QTest::newRow("sine x, 7") << -6.38 << 6.38 << 7 << QList<double> {-6, -4, -2, 0, 2, 4, 6};
    QTest::newRow("sine x, 6") << -6.38 << 6.38 << 6 << QList<double> {-5, 0, 5};
    // Steps of 0.2 would give nine labels from -0.8 to 0.8, one more than allowed.
    QTest::newRow("sine y") << -0.99970 << 0.99970 << 8 << QList<double> {-0.5, 0, 0.5};
    QTest::newRow("counted x") << 1.0 << 22.0 << 8 << QList<double> {5, 10, 15, 20};
    QTest::newRow("exp y") << 0.36787944117144233 << 0.95556 << 7
                           << QList<double> {0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    QTest::newRow("small negative") << -3e-7 << -1e-7 << 3 << QList<double> {-3e-7, -2e-7, -1e-7};
    // The step follows the span of 1, not the size of the numbers: steps of 0.2 would give six
    // labels, so 0.5 is taken.
    QTest::newRow("large offset") << 1e6 << 1e6 + 1 << 5 << QList<double> {1e6, 1e6 + 0.5, 1e6 + 1};
    // A step of 1 would label both ends; with a step of 2 only 0 is left in the range.
    QTest::newRow("room for one") << 0.0 << 1.0 << 1 << QList<double> {0};
    QTest::newRow("room for none") << 0.0 << 1.0 << 0 << QList<double> {};
    QTest::newRow("empty range") << 1.0 << 1.0 << 5 << QList<double> {};
}

// QCOMPARE compares the elements of a list with ==, while for two single doubles it allows a small
// relative error. Comparing whole lists is what makes this test exact.
void tst_LayoutRules::niceTicks()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, maxCount);
    QFETCH(QList<double>, expected);
    // Exact: 0.3 must be the double nearest 0.3, not 3 x 0.1.
    QCOMPARE(AxisTicks::niceTicks(min, max, maxCount).values, expected);
}

// Covers the ends of the double range, where a span can overflow and rounding makes exact lists
// impractical; two of the results are therefore checked by count and bounds.
void tst_LayoutRules::extremeTicks()
{
    // The span of 2e308 is already larger than the largest double. Five labels mean a step of
    // 5e307.
    const QList<double> huge = AxisTicks::niceTicks(-1e308, 1e308, 5).values;
    QCOMPARE(huge.size(), 5);
    // Against 0.0 the fuzzy comparison accepts nothing but zero, so a rounding remainder in the
    // middle label would fail.
    QCOMPARE(huge[2], 0.0);
    for (double v : huge)
        QVERIFY2(std::isfinite(v) && std::abs(v) <= 1e308 * (1 + 1e-15),
                 qPrintable(QString::number(v)));

    // The whole double range: the span itself overflows.
    const QList<double> all = AxisTicks::niceTicks(-kDoubleMax, kDoubleMax, 4).values;
    // The next finer step, 5e307, would give seven labels from -1.5e308 to 1.5e308, over the limit
    // of four.
    QCOMPARE(all, (QList<double> {-1e308, 0, 1e308}));

    // No finite step gives a single label here.
    QCOMPARE(AxisTicks::niceTicks(-kDoubleMax, kDoubleMax, 1).values, QList<double> {});

    const QList<double> tiny = AxisTicks::niceTicks(1e-300, 5e-300, 5).values;
    QCOMPARE(tiny.size(), 5);
    QCOMPARE(tiny.first(), 1e-300);
}

// A Step is a digit and a power of ten: {5, -8} is 5e-8. The magnitude is at least as large as the
// value in these rows, and plain or exponent notation is expected according to the size of the
// numbers.
void tst_LayoutRules::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<AxisTicks::Step>("step");
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<QString>("text");

    QTest::newRow("tenth") << 0.3 << AxisTicks::Step {1, -1} << 1.0 << QStringLiteral("0.3");
    // 0.1 + 0.2 is 0.30000000000000004 as a double; the step's exponent of -1 limits the text to
    // one decimal.
    QTest::newRow("sum of tenths")
        << 0.1 + 0.2 << AxisTicks::Step {1, -1} << 1.0 << QStringLiteral("0.3");
    // The decimals follow the step, but trailing zeros are dropped: "1", not "1.0".
    QTest::newRow("whole on fine step")
        << 1.0 << AxisTicks::Step {2, -1} << 1.0 << QStringLiteral("1");
    QTest::newRow("negative") << -2.5 << AxisTicks::Step {5, -1} << 6.0 << QStringLiteral("-2.5");
    QTest::newRow("zero") << 0.0 << AxisTicks::Step {5, -1} << 1.0 << QStringLiteral("0");
    // The sign of a negative zero must not reach the label.
    QTest::newRow("negative zero") << -0.0 << AxisTicks::Step {5, -1} << 1.0 << QStringLiteral("0");
    QTest::newRow("million") << 1e6 << AxisTicks::Step {2, 5} << 1e6 << QStringLiteral("1000000");
    // Exponent form has neither a plus sign nor padding zeros, so "2e7" and not "2e+07". A million
    // is still written out in the row before.
    QTest::newRow("large") << 2e7 << AxisTicks::Step {5, 6} << 2e7 << QStringLiteral("2e7");
    QTest::newRow("large, two digits")
        << 1.5e7 << AxisTicks::Step {5, 6} << 2e7 << QStringLiteral("1.5e7");
    QTest::newRow("millionths") << 5e-6 << AxisTicks::Step {1, -6} << 1e-5
                                << QStringLiteral("0.000005");
    QTest::newRow("small") << 1.5e-7 << AxisTicks::Step {5, -8} << 3e-7 << QStringLiteral("1.5e-7");
    QTest::newRow("near the limit")
        << 1e308 << AxisTicks::Step {5, 307} << 1e308 << QStringLiteral("1e308");
    QTest::newRow("near the negative limit")
        << -5e307 << AxisTicks::Step {5, 307} << 1e308 << QStringLiteral("-5e307");
    // Seven digits and a decimal stay in plain notation, so that neighbouring labels half a unit
    // apart remain different.
    QTest::newRow("offset") << 1e6 + 0.5 << AxisTicks::Step {5, -1} << 1e6 + 1
                            << QStringLiteral("1000000.5");
}

// Formats under a German default locale, where a number written by locale would read "0,3".
void tst_LayoutRules::format()
{
    QFETCH(double, value);
    QFETCH(AxisTicks::Step, step);
    QFETCH(double, magnitude);
    QFETCH(QString, text);
    // Labels must not follow the locale's decimal comma.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString formatted = AxisTicks::format(value, step, magnitude);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the German default in place for the tests that follow.
    QLocale::setDefault(saved);
    QCOMPARE(formatted, text);
}

// A range is expected as it is when its ends differ clearly, swapped when reversed, and widened
// when it is a single value. The valid flag tells "no data" from a true 0: the first gives 0 to 1,
// the second -1 to 1.
void tst_LayoutRules::autoRange_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("no data") << 0.0 << 0.0 << false << 0.0 << 1.0;
    // One end that is not a number is enough to be treated like no data.
    QTest::newRow("not finite") << nan << 1.0 << true << 0.0 << 1.0;
    QTest::newRow("data") << -6.38 << 6.38 << true << -6.38 << 6.38;
    QTest::newRow("reversed") << 3.0 << 1.0 << true << 1.0 << 3.0;
    QTest::newRow("single zero") << 0.0 << 0.0 << true << -1.0 << 1.0;
    // A constant gets 10 % of its size on either side: 5 - 0.5 and 5 + 0.5.
    QTest::newRow("constant") << 5.0 << 5.0 << true << 4.5 << 5.5;
    QTest::newRow("negative constant") << -2.0 << -2.0 << true << -2.2 << -1.8;
    // Two neighbouring doubles leave no room for labels between them, so they are widened like a
    // constant: 0.3 - 0.03 and 0.3 + 0.03.
    QTest::newRow("one ulp apart") << 0.3 << 0.30000000000000004 << true << 0.27 << 0.33;
    // The smallest subnormal: 16 of them around it, as the narrowest range.
    const double denormal = std::numeric_limits<double>::denorm_min();
    // 10 % of this value rounds to 0 and would widen nothing. Eight subnormal steps to each side
    // give 1 - 8 = -7 and 1 + 8 = 9.
    QTest::newRow("denormal") << denormal << denormal << true << -7 * denormal << 9 * denormal;
    QTest::newRow("huge constant") << 1e308 << 1e308 << true << 9e307 << 1.1e308;
    // 10 % more would overflow, so the upper end stays at the largest double and only the lower
    // one moves.
    QTest::newRow("largest constant")
        << kDoubleMax << kDoubleMax << true << kDoubleMax * 0.9 << kDoubleMax;
    QTest::newRow("whole range") << -kDoubleMax << kDoubleMax << true << -kDoubleMax << kDoubleMax;
}

void tst_LayoutRules::autoRange()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(bool, valid);
    QFETCH(double, min);
    QFETCH(double, max);
    const Range range = AxisTicks::autoRange(lo, hi, valid);
    // For single doubles QCOMPARE allows a small relative error, so results such as 5 * 1.1 need
    // not match to the last bit. An expected 0 must be met exactly.
    QCOMPARE(range.min, min);
    QCOMPARE(range.max, max);
    // Holds for the rows without usable data too: whoever scales by the range may divide by max -
    // min only if the ends differ.
    QVERIFY(std::isfinite(range.min) && std::isfinite(range.max) && range.min < range.max);
    // Every such range gets labels.
    QVERIFY(AxisTicks::niceTicks(range.min, range.max, 10).values.size() >= 2);
}

// A label claims its size plus the separation in percent of that size, and the count is the length
// divided by that, rounded down.
void tst_LayoutRules::maxLabelCount_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("separation");
    QTest::addColumn<int>("expected");

    QTest::newRow("gap 10") << 200 << 20 << 10 << 9; // 200 / 22
    QTest::newRow("gap 20") << 200 << 20 << 20 << 8; // 200 / 24
    QTest::newRow("no gap") << 200 << 20 << 0 << 10;
    QTest::newRow("negative gap is no gap") << 200 << 20 << -5 << 10;
    QTest::newRow("exact fit") << 220 << 20 << 10 << 10;
    // The claim here is about 429 million pixels. The product 20 * separation does not fit in an
    // int, so this row also guards the arithmetic.
    QTest::newRow("huge gap") << 200 << 20 << std::numeric_limits<int>::max() << 0;
    QTest::newRow("no axis") << 0 << 20 << 10 << 0;
    QTest::newRow("negative axis") << -5 << 20 << 10 << 0;
    // A label of size 0 counts as one pixel, which avoids a division by zero and gives 10 / 1.
    QTest::newRow("empty label") << 10 << 0 << 0 << 10;
}

void tst_LayoutRules::maxLabelCount()
{
    QFETCH(int, length);
    QFETCH(int, size);
    QFETCH(int, separation);
    QFETCH(int, expected);
    QCOMPARE(AxisTicks::maxLabelCount(length, size, separation), expected);
}

// For each fill a row gives the ink, the text colour that comes out for a preferred one, and the
// grid colour. The preferred colour stays if it is far enough from the fill in lightness;
// otherwise the ink replaces it.
void tst_LayoutRules::inkRules_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("preferred");
    QTest::addColumn<QColor>("ink"); // inkOn(fill)
    QTest::addColumn<QColor>("readable"); // readableOn(preferred, fill)
    QTest::addColumn<QColor>("grid"); // gridOn(fill)

    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor gray(128, 128, 128);
    QTest::newRow("white legend, light text")
        << white << QColor(230, 230, 230) << black << black << gray;
    QTest::newRow("white legend, dark text") << white << black << black << black << gray;
    QTest::newRow("dark panel, light text")
        << QColor(53, 53, 53) << white << white << white << gray;
    QTest::newRow("dark panel, dark text")
        << QColor(53, 53, 53) << QColor(20, 20, 20) << white << white << gray;
    QTest::newRow("pale yellow wall") << QColor(255, 255, 192) << white << black << black << gray;
    // On a mid grey the fixed grey vanishes: halfway to the ink instead.
    QTest::newRow("mid grey panel")
        << QColor(120, 120, 120) << black << white << black << QColor(187, 187, 187);
    // Red has a lightness of 0.299, and the fixed grey at 0.502 is still far enough from it, so no
    // halfway colour is needed.
    QTest::newRow("red") << QColor(Qt::red) << white << white << white << gray;

    // Text that is light, or coloured, but not white: kept where its
    // lightness (0.299 red + 0.587 green + 0.114 blue) differs from the
    // fill's by 0.4 or more, whatever its hue, and replaced only where it
    // does not. The dark panel's lightness is 53 / 255 = 0.208.
    const QColor darkPanel(53, 53, 53);
    QTest::newRow("dark panel, light grey text")
        << darkPanel << QColor(200, 200, 200) << white << QColor(200, 200, 200) << gray;
    QTest::newRow("dark panel, yellow text") // 0.886
        << darkPanel << QColor(Qt::yellow) << white << QColor(Qt::yellow) << gray;
    QTest::newRow("dark panel, grey just readable") // 103 / 255 = 0.404 apart
        << darkPanel << QColor(156, 156, 156) << white << QColor(156, 156, 156) << gray;
    QTest::newRow("dark panel, grey just too close") // 101 / 255 = 0.396 apart
        << darkPanel << QColor(154, 154, 154) << white << white << gray;
    // Bright in hue, saturation or contrast ratio, but not in lightness:
    // red is 0.299 and blue 0.114, too close to black; green is 0.587.
    QTest::newRow("black, red text") << black << QColor(Qt::red) << white << white << gray;
    QTest::newRow("black, blue text") << black << QColor(Qt::blue) << white << white << gray;
    QTest::newRow("black, green text")
        << black << QColor(Qt::green) << white << QColor(Qt::green) << gray;
    // Orange, 0.299 + 0.587 x 165 / 255 = 0.679, on navy, 0.114 x 128 / 255
    // = 0.057.
    QTest::newRow("navy, orange text")
        << QColor(0, 0, 128) << QColor(255, 165, 0) << white << QColor(255, 165, 0) << gray;
    // Darker text on a light fill is kept too, not only lighter text on a
    // dark one; yellow on white is 0.114 apart.
    QTest::newRow("white, navy text")
        << white << QColor(0, 0, 128) << black << QColor(0, 0, 128) << gray;
    QTest::newRow("white, yellow text") << white << QColor(Qt::yellow) << black << black << gray;
    // Green (0.587) takes black ink, yet white text, 0.413 lighter, still
    // reads; the fixed grey (0.502) is too close, so the grid is halfway to
    // black. Blue (0.114) takes white.
    QTest::newRow("green panel, white text")
        << QColor(Qt::green) << white << black << white << QColor(0, 127, 0);
    QTest::newRow("blue panel, black text") << QColor(Qt::blue) << black << white << white << gray;
}

// ink and readable are compared separately because they can differ: on the mid grey panel the ink
// is white, yet preferred black stays, being 120 / 255 = 0.47 away.
void tst_LayoutRules::inkRules()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, preferred);
    QFETCH(QColor, ink);
    QFETCH(QColor, readable);
    QFETCH(QColor, grid);
    QCOMPARE(ChartColors::inkOn(fill), ink);
    QCOMPARE(ChartColors::readableOn(preferred, fill), readable);
    QCOMPARE(ChartColors::gridOn(fill), grid);
    // Checks the outcome itself, whichever way the colour was chosen: where the ink replaced the
    // preferred colour, it has to keep the minimum distance as well.
    QVERIFY(std::abs(ChartColors::lightness(readable) - ChartColors::lightness(fill))
            >= ChartColors::kReadableContrast);
}

QTEST_APPLESS_MAIN(tst_LayoutRules)
#include "tst_layoutrules.moc"
