// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "../ChartSamples.h"
#include "layout/AxisTicks.h"
#include "layout/ChartLayout.h"
#include "widget/TChart_p.h"

#include <fpchart/ChartInteraction.h>
#include <fpchart/PlotView.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartLegend.h>
#include <fpchart/TChartTitle.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TChartWall.h>
#include <fpchart/TFastLineSeries.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace fpchart;

namespace {

// The largest finite double. A range running from its negative to itself has a span that overflows
// to infinity, so tests that use it halve or quarter the ends before combining them.
constexpr double kDoubleMax = std::numeric_limits<double>::max();

// The font the program's window gives its charts.
QFont chartFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

// Paints the widget with its children into an image of size times ratio device pixels; 225 by 197
// at 1.25 becomes 281 by 246. The pixel ratio is set before rendering so that the widget still
// paints in logical coordinates. The transparent fill leaves alpha 0 wherever nothing was painted,
// which checkPainted looks for.
QImage render(QWidget &widget, qreal ratio = 1)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// The thresholds accept pure red and slightly blended red, but not a faint edge: half red over
// white is (255, 128, 128) and fails, as 128 is not below 110.
bool isRed(QRgb c)
{
    return qRed(c) > 160 && qGreen(c) < 110 && qBlue(c) < 110;
}

void fill(TFastLineSeries &series, const std::vector<chartsamples::Point> &samples)
{
    // Clearing first makes a repeated call replace the points instead of adding to them.
    series.clear();
    for (const chartsamples::Point &p : samples)
        series.addXY(p.x, p.y, QString(), QColor());
}

const ChartLayout &layoutOf(const TChart &chart)
{
    // Handing out a reference, not a copy, lets layoutCached compare addresses to see whether two
    // queries got the same layout.
    return ChartAccess::layout(chart);
}

// A chart set up as the program's window designs it.
struct DesignedChart
{
    // Must be declared before the series, whose QObject parent it is. Members are destroyed in
    // reverse order, so the series goes first and takes itself off the chart's child list; the
    // other way round the chart would delete a child that is a member, not a heap object.
    TChart chart;
    TFastLineSeries series {&chart};

    DesignedChart(QSize size, const QString &name)
    {
        chart.setObjectName(name);
        chart.resize(size);
        chart.setFont(chartFont());
        // One empty line, not an empty list. It still takes up a line of height above the plot
        // while the title is visible, as the rows of plotTop show.
        chart.setTitleText({QString()});
        chart.setBackWallBrushColor(Qt::white);
        // Without a brush the panel shows through the back wall, so the white brush colour set
        // above has no effect on the picture.
        chart.setBackWallBrushStyle(Qt::NoBrush);
        series.setSeriesColor(Qt::red);
        // The QObject parent given at construction only settles ownership. This call is what makes
        // the chart list, scale and draw the series.
        series.setParentChart(&chart);
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Filters the widget's events from construction on. Create it once the initial paints are
    // done, or these are counted too.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so the widget paints as it would without the
        // counter.
        return false;
    }
};

// Uses the widget's current font, so call it after setFont. It is the height that plotTop expects
// for each title line.
int lineHeight(const QWidget &widget)
{
    return QFontMetrics(widget.font()).height();
}

// The 1-2-5 step just finer than \a step.
AxisTicks::Step finer(AxisTicks::Step step)
{
    switch (step.mantissa) {
    case 5:
        return {2, step.exponent};
    case 2:
        return {1, step.exponent};
    default:
        // Below 1 the sequence continues in the decade beneath: 1 with exponent 0 becomes 5 with
        // exponent -1, that is 0.5. A step of 5 becomes 2 and one of 2 becomes 1 within the same
        // decade.
        return {5, step.exponent - 1};
    }
}

int widest(const QFontMetrics &fm, const QStringList &texts)
{
    // Starting at 0 gives width 0 for an empty list.
    int width = 0;
    for (const QString &t : texts)
        width = std::max(width, fm.horizontalAdvance(t));
    return width;
}

} // namespace

namespace {

// The three charts as the program's window designs them, with their captions.
struct DesignedCharts
{
    // The charts are declared before the labels, which are their children. The labels are
    // therefore destroyed first and no chart tries to delete a member. As children they also
    // appear in the image that render makes.
    DesignedChart c1 {{225, 197}, QStringLiteral("Chart1")};
    DesignedChart c2 {{505, 157}, QStringLiteral("Chart2")};
    DesignedChart c3 {{217, 205}, QStringLiteral("Chart3")};
    // The numbering of the labels does not follow that of the charts: l3 sits on c2 and l2 on c3.
    // captions() makes up for this.
    QLabel l1 {QStringLiteral("sin(x)"), &c1.chart};
    QLabel l3 {QStringLiteral("exp(-1/x)"), &c2.chart};
    QLabel l2 {QStringLiteral("sqrt(i)*1/i"), &c3.chart};

    DesignedCharts()
    {
        c1.series.setObjectName(QStringLiteral("Series1"));
        c1.series.setTitle(QStringLiteral("Sin(x)"));
        c2.series.setObjectName(QStringLiteral("Series3"));
        c2.chart.setLeftWallColor(Qt::white);
        c2.chart.setLeftWallPenVisible(false);
        c3.series.setObjectName(QStringLiteral("Series2"));
        c3.chart.setChart3DPercent(10);
        l1.setGeometry(72, 8, 40, 13);
        l3.setGeometry(200, 8, 57, 13);
        l2.setGeometry(64, 8, 65, 13);
        for (QLabel *l : {&l1, &l2, &l3})
            l->setFont(chartFont());
    }

    // All three plot commands.
    void plot()
    {
        // The settings are the same for each chart; only the samples differ. Hiding the title
        // gives back the line of height that its single empty line took.
        for (TChart *chart : charts()) {
            chart->title()->setVisible(false);
            chart->bottomAxis()->setLabelsSeparation(20);
            chart->setMarginTop(10);
        }
        fill(c1.series, chartsamples::sine());
        fill(c2.series, chartsamples::expInverse());
        fill(c3.series, chartsamples::inverseRoot());
    }

    QList<TChart *> charts() { return {&c1.chart, &c2.chart, &c3.chart}; }
    // Kept in the order of charts(), so that one index selects a chart and the caption lying on
    // it. Hence l3 comes before l2.
    QList<QLabel *> captions() { return {&l1, &l3, &l2}; }
};

// A palette as dark desktop themes have it.
QPalette darkPalette()
{
    // Setting a colour by role alone sets it for the active, inactive and disabled groups, so the
    // result does not depend on whether the widget has focus. Light stays lighter than Button and
    // Dark darker, which keeps a bevel visible.
    QPalette p;
    const QColor window(53, 53, 53);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Light, QColor(90, 90, 90));
    p.setColor(QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

double lightness(QRgb c)
{
    // The weights add up to 1, so the result runs from 0 for black to 1 for white. The dark
    // palette's panel of (53, 53, 53) comes out at about 0.21, which leaves white text a contrast
    // of about 0.79.
    return (0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)) / 255;
}

// The largest lightness difference between any pixel of \a box and \a background:
// how far the text drawn there stands out.
double inkContrast(const QImage &image, const QRect &box, QRgb background)
{
    double best = 0;
    // Clipping keeps the pixel reads inside the image. A box wholly outside it leaves nothing to
    // scan and gives 0, which fails the callers' limit of 0.5 instead of passing unnoticed.
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, std::abs(lightness(image.pixel(x, y)) - lightness(background)));
    }
    return best;
}

// Every pixel painted, and red only where the layout allows a series.
void checkPainted(TChart &chart)
{
    // Rendered at ratio 1, so that image pixels and the logical rectangles of the chart share one
    // coordinate system. A null plot or legend rectangle contains no pixel, so then no red is
    // allowed there.
    const QImage image = render(chart);
    const QRect plot = chart.plotRect();
    const QRect legend = chart.legendRect();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A failing check returns from this helper only. The test is marked as failed, but the
            // calling function runs on after the call.
            QVERIFY2(qAlpha(c) == 255, qPrintable(QStringLiteral("hole at %1,%2").arg(x).arg(y)));
            QVERIFY2(!isRed(c) || plot.contains(x, y) || legend.contains(x, y),
                     qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
        }
    }
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a test from the slot of the same
// name ending in _data. The class has no members, and each test builds its own charts, so the
// tests share no state and do not depend on their order.
class tst_Chart : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void designerProperties();
    void plotTop_data();
    void plotTop();
    void axisRangesFromSeries();
    void axisSetRange();
    void axisMapping_data();
    void axisMapping();
    void everyPropertyNotifies();
    void layoutCached();
    void bottomLabelCap_data();
    void bottomLabelCap();
    void repaintOnlyOnChange_data();
    void repaintOnlyOnChange();
    void pointAdditionsCoalesce();
    void backWall_data();
    void backWall();
    void leftWall_data();
    void leftWall();
    void depth();
    void legend();
    void curveInsidePlotArea();
    void crispAtPixelRatio_data();
    void crispAtPixelRatio();
    void seriesLifetime();
    void degenerateLayouts();
    void paintsTheLayout_data();
    void paintsTheLayout();
    void readableOnAnyPalette_data();
    void readableOnAnyPalette();
    void rangeEndsOnOutermostPixels_data();
    void rangeEndsOnOutermostPixels();
};

void tst_Chart::designerProperties()
{
    TChart chart;
    // The component's defaults.
    QCOMPARE(chart.view3D(), true);
    QCOMPARE(chart.chart3DPercent(), 15);
    QCOMPARE(chart.marginTop(), 4);
    QCOMPARE(chart.bottomAxis()->labelsSeparation(), 10);
    QCOMPARE(chart.titleVisible(), true);
    QCOMPARE(chart.legendVisible(), true);
    QCOMPARE(chart.bevelOuter(), TChart::Bevel::Raised);
    // An invalid colour stands for no colour set. The panel then takes the palette's Button
    // colour, as depth and readableOnAnyPalette check.
    QCOMPARE(chart.color(), QColor());
    QCOMPARE(chart.backWallBrushColor(), QColor(Qt::white));
    QCOMPARE(chart.backWallBrushStyle(), Qt::SolidPattern);
    QCOMPARE(chart.leftWallPenVisible(), true);

    // What a .ui file sets goes through the properties.
    const QList<std::pair<const char *, QVariant>> settings {
        {"titleVisible", false},
        {"titleText", QStringList {QString()}},
        {"legendVisible", false},
        {"bottomAxisLabelsSeparation", 20},
        {"backWallBrushColor", QColor(Qt::white)},
        {"backWallBrushStyle", QVariant::fromValue(Qt::NoBrush)},
        {"leftWallColor", QColor(Qt::white)},
        {"leftWallPenVisible", false},
        {"chart3DPercent", 10},
        {"view3D", false},
        {"marginTop", 10},
        {"color", QColor(Qt::green)},
        {"bevelOuter", QVariant::fromValue(TChart::Bevel::Lowered)},
    };
    for (const auto &[name, value] : settings) {
        // setProperty returns false for a name that the class does not declare, even though it
        // then stores a dynamic property. Checking the result catches a misspelt or missing
        // property, which reading the value back alone would miss.
        QVERIFY2(chart.setProperty(name, value), name);
        QCOMPARE(chart.property(name), value);
    }
    // The chart's flat properties are views of its parts: what was written by name above must be
    // found in the title, the axis and the wall.
    QCOMPARE(chart.title()->isVisible(), false);
    QCOMPARE(chart.bottomAxis()->labelsSeparation(), 20);
    QCOMPARE(chart.backWall()->brushStyle(), Qt::NoBrush);

    // Resetting must give the invalid colour again, not a copy of the current palette colour.
    chart.resetColor();
    QCOMPARE(chart.color(), QColor());
    chart.bottomAxis()->setLabelsSeparation(-3);
    QCOMPARE(chart.bottomAxis()->labelsSeparation(), 0);
}

void tst_Chart::plotTop_data()
{
    QTest::addColumn<int>("marginTop");
    QTest::addColumn<bool>("titleVisible");
    QTest::addColumn<int>("titleLines");
    // The margin is a percentage of the height, rounded: 4 % of 197 is 7.88 and gives 8, 10 % is
    // 19.7 and gives 20. A margin of 0 still gives 1.
    QTest::addColumn<int>("marginPixels"); // of a 197 pixel high chart

    QTest::newRow("as designed") << 4 << true << 1 << 8;
    QTest::newRow("title hidden") << 4 << false << 1 << 8;
    QTest::newRow("margin 10") << 10 << true << 1 << 20;
    QTest::newRow("after the plot command") << 10 << false << 1 << 20;
    QTest::newRow("two lines") << 4 << true << 2 << 8;
    QTest::newRow("no text") << 4 << true << 0 << 8;
    QTest::newRow("no margin") << 0 << true << 1 << 1; // the bevel stays clear
}

void tst_Chart::plotTop()
{
    QFETCH(int, marginTop);
    QFETCH(bool, titleVisible);
    QFETCH(int, titleLines);
    QFETCH(int, marginPixels);

    TChart chart;
    chart.resize(225, 197);
    chart.setFont(chartFont());
    chart.setMarginTop(marginTop);
    // Makes a list of so many empty lines. The text is empty in each row, so the height counted is
    // that of the lines themselves; zero lines take no room even when the title is visible.
    chart.title()->setText(QStringList(titleLines, QString()));
    chart.title()->setVisible(titleVisible);

    // Margin and title add up to the top of the back wall. With two visible lines and a margin of
    // 4 that is 8 plus twice the font height; a hidden title adds nothing, however many lines it
    // has.
    const int expectedTop = marginPixels + (titleVisible ? titleLines * lineHeight(chart) : 0);
    QCOMPARE(chart.backWallRect().top(), expectedTop);
    QVERIFY(chart.depth3D() > 0);
    // The back wall is moved up by the depth, so the plot starts that much lower, and one more row
    // is left for the outline.
    QCOMPARE(chart.plotRect().top(), expectedTop + chart.depth3D() + 1);

    chart.setView3D(false);
    QCOMPARE(chart.depth3D(), 0);
    QCOMPARE(chart.plotRect().top(), expectedTop + 1);
    // Without depth the back wall is just a frame one pixel outside the plot on each side.
    QCOMPARE(chart.backWallRect(), chart.plotRect().adjusted(-1, -1, 1, 1));
}

void tst_Chart::axisRangesFromSeries()
{
    TChart chart;
    chart.resize(300, 200);
    TFastLineSeries a;
    a.setParentChart(&chart);
    // An attached series without points leaves the axes at 0 to 1.
    QCOMPARE(chart.bottomAxis()->minimum(), 0.0);
    QCOMPARE(chart.bottomAxis()->maximum(), 1.0);

    a.addXY(3, 7);
    // A single value has no span to scale by, so the range opens by a tenth of the value on either
    // side: 3 gives 2.7 to 3.3 and 7 gives 6.3 to 7.7. QCOMPARE allows doubles a small relative
    // error, so rounding in the last digits does not matter.
    QCOMPARE(chart.bottomAxis()->minimum(), 2.7);
    QCOMPARE(chart.bottomAxis()->maximum(), 3.3);
    QCOMPARE(chart.leftAxis()->minimum(), 6.3);
    QCOMPARE(chart.leftAxis()->maximum(), 7.7);

    a.addXY(5, 7); // constant Y
    // X now has two different values and uses them as they are, without the padding. Y still has
    // one value and keeps its padded range.
    QCOMPARE(chart.bottomAxis()->minimum(), 3.0);
    QCOMPARE(chart.bottomAxis()->maximum(), 5.0);
    QCOMPARE(chart.leftAxis()->minimum(), 6.3);

    // Two series: the union; a series without points adds nothing.
    TFastLineSeries b;
    b.setParentChart(&chart);
    QCOMPARE(chart.bottomAxis()->maximum(), 5.0);
    b.addXY(-1, 9);
    // The union with the other series' points (3, 7) and (5, 7): X runs from -1 to 5 and Y from 7
    // to 9, both unpadded.
    QCOMPARE(chart.bottomAxis()->minimum(), -1.0);
    QCOMPARE(chart.leftAxis()->minimum(), 7.0);
    QCOMPARE(chart.leftAxis()->maximum(), 9.0);
    QVERIFY(!chart.leftAxis()->labelValues().isEmpty());

    // Extremes stay finite and labelled, and painting them is harmless.
    b.addXY(1e308, -1e308);
    // Neither the infinite Y nor the overflowing span may reach the axis ends, since labels and
    // pixel positions are worked out from them.
    b.addXY(kDoubleMax, std::numeric_limits<double>::infinity());
    for (TChartAxis *axis : {chart.leftAxis(), chart.bottomAxis()}) {
        QVERIFY(std::isfinite(axis->minimum()) && std::isfinite(axis->maximum()));
        QVERIFY(axis->minimum() < axis->maximum());
        QVERIFY(!axis->labelValues().isEmpty());
    }
    QCOMPARE(chart.leftAxis()->minimum(), -1e308);
    checkPainted(chart);

    // Labels are the texts painted, in order.
    a.setParentChart(nullptr);
    b.clear();
    b.addXY(0, 0.1);
    b.addXY(1, 0.3);
    QCOMPARE(chart.leftAxis()->labelTexts().first(), QStringLiteral("0.1"));
    // Adding 0.1 three times in binary gives 0.30000000000000004. The label must show the short
    // form.
    QVERIFY(chart.leftAxis()->labelTexts().contains(QStringLiteral("0.3")));
}

void tst_Chart::axisSetRange()
{
    TChart chart;
    chart.resize(225, 197);
    TFastLineSeries series;
    series.setParentChart(&chart);
    for (const chartsamples::Point &p : chartsamples::sine())
        series.addXY(p.x, p.y);
    TChartAxis &axis = *chart.bottomAxis();
    QVERIFY(axis.automatic());
    QCOMPARE(axis.minimum(), -6.38);
    // Both spies start after the samples are added, so they count only what the range calls below
    // cause.
    QSignalSpy changed(&axis, &TChartAxis::changed);
    QSignalSpy chartChanged(&chart, &TChart::changed);

    // Exactly the range set, no rounding; labels inside it.
    axis.setRange(-1.5, 2.25);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(chartChanged.size(), 1);
    QVERIFY(!axis.automatic());
    QCOMPARE(axis.minimum(), -1.5);
    QCOMPARE(axis.maximum(), 2.25);
    for (double v : axis.labelValues())
        QVERIFY(v >= -1.5 && v <= 2.25);
    // Setting one axis must not freeze the other, which still follows the series' own bounds.
    QCOMPARE(chart.leftAxis()->minimum(), series.bounds().y.min); // the other axis stays automatic

    // New points do not move a set range; the same range again is no change.
    series.addXY(10, 3);
    QCOMPARE(axis.maximum(), 2.25);
    axis.setRange(-1.5, 2.25);
    QCOMPARE(changed.size(), 1);

    // Refused: nothing changes, nothing is emitted.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One pair per reason to refuse: reversed ends, an empty range, not a number, and an infinity
    // at either end.
    for (const auto &[lo, hi] : {std::pair {2.0, 1.0}, std::pair {1.0, 1.0}, std::pair {nan, 1.0},
                                 std::pair {0.0, inf}, std::pair {-inf, 0.0}}) {
        // Makes the warning a requirement as well: Qt Test fails the test if no matching message
        // arrives. Each call expects one message, so it is repeated for each refused range.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setRange: refused")));
        axis.setRange(lo, hi);
    }
    QCOMPARE(changed.size(), 1);
    QCOMPARE(axis.minimum(), -1.5);
    QCOMPARE(axis.maximum(), 2.25);

    // Back to automatic: the data's range, now with the new point.
    axis.setAutomatic(true);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(axis.minimum(), -6.38);
    // The point at X 10 was added while the range was fixed. It counts now, which shows that the
    // points were kept and only the range was held.
    QCOMPARE(axis.maximum(), 10.0);
    // Turning automatic off keeps what is shown.
    axis.setAutomatic(false);
    QCOMPARE(axis.minimum(), -6.38);
    QCOMPARE(axis.maximum(), 10.0);
    series.addXY(20, 0);
    QCOMPARE(axis.maximum(), 10.0);
    // The third signal comes from turning automatic off, which is a change even though the ends
    // stay the same. The point at 20 adds none, because the fixed range does not move.
    QCOMPARE(changed.size(), 3);
}

void tst_Chart::axisMapping_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("bottom, sine") << false << -6.38 << 6.38;
    QTest::newRow("left, sine") << true << -1.0 << 1.0;
    // The difference of these ends overflows, so a mapping that computes maximum minus minimum
    // directly would fail here.
    QTest::newRow("bottom, huge") << false << -kDoubleMax << kDoubleMax;
    // A span of 1 at an offset of a million: digits lost to the offset would show up as a shift in
    // pixels.
    QTest::newRow("left, offset") << true << 1e6 << 1e6 + 1;
}

void tst_Chart::axisMapping()
{
    QFETCH(bool, left);
    QFETCH(double, min);
    QFETCH(double, max);
    DesignedChart c({225, 197}, QStringLiteral("Chart1"));
    TChartAxis &axis = left ? *c.chart.leftAxis() : *c.chart.bottomAxis();
    axis.setRange(min, max);
    // The same area and range the series are drawn with.
    const PlotView view = layoutOf(c.chart).view();
    // Pixel rows count downwards, so the left axis has its minimum at the bottom and its maximum
    // at the top.
    const double first = left ? view.area.bottom() : view.area.left();
    const double last = left ? view.area.top() : view.area.right();
    QCOMPARE(axis.mapToPixel(min), first);
    QCOMPARE(axis.mapToPixel(max), last);
    // The halves are taken before adding, so that the sum of two huge ends cannot overflow. The
    // step to a quarter below divides first for the same reason.
    QCOMPARE(axis.mapToPixel(min / 2 + max / 2), (first + last) / 2);
    // Continuous: between pixels, and beyond the ends.
    const double quarter = axis.mapToPixel(min + (max / 4 - min / 4));
    QVERIFY(std::abs(quarter - (first + (last - first) / 4)) < 1e-6);
    // At least one of the two positions must lie between pixels. If the mapping rounded to whole
    // pixels, both would be whole and this would fail.
    QVERIFY(std::floor(quarter) != quarter || std::floor(first) != first);
    // mapFromPixel inverts it.
    for (double px : {first, last, (first + last) / 2, first + 0.3 * (last - first)}) {
        const double value = axis.mapFromPixel(px);
        // The round trip is judged in pixels, not in axis values: one tolerance then suits a span
        // of 1 as well as one that covers the whole range of double.
        QVERIFY2(std::abs(axis.mapToPixel(value) - px) < 1e-6, qPrintable(QString::number(px)));
    }
    QCOMPARE(axis.mapFromPixel(first), min);
    QCOMPARE(axis.mapFromPixel(last), max);

    // No room for a plot: no mapping.
    c.chart.resize(20, 20);
    // NaN is the answer when the chart is too small for a plot area, so callers have to check for
    // it before using a position.
    QVERIFY(std::isnan(axis.mapToPixel(min)));
    QVERIFY(std::isnan(axis.mapFromPixel(5)));
}

namespace {

// A value of \a property's type other than \a now, worked out from the
// type alone.
QVariant otherValue(const QMetaProperty &property, const QVariant &now)
{
    // Enumerations are handled first because their variants carry the enum's own type, which the
    // switch below does not know. The first key with a different number is taken.
    if (property.isEnumType()) {
        const QMetaEnum values = property.enumerator();
        for (int k = 0; k < values.keyCount(); ++k) {
            if (values.value(k) != now.toInt())
                return values.value(k);
        }
        // An invalid variant tells the caller that there is no other value. everyPropertyNotifies
        // fails on it, so a property of a type not handled here cannot go untested.
        return {};
    }
    switch (now.metaType().id()) {
    case QMetaType::Bool:
        return !now.toBool();
    case QMetaType::Int:
        return now.toInt() + 3;
    case QMetaType::Double:
        return now.toDouble() * 2 + 1;
    case QMetaType::QString:
        return QString(now.toString() + QStringLiteral(" (2)"));
    case QMetaType::QStringList:
        return now.toStringList() << QStringLiteral("one more line");
    case QMetaType::QColor:
        return now.value<QColor>() == QColor(Qt::darkCyan) ? QColor(Qt::darkRed)
                                                           : QColor(Qt::darkCyan);
    case QMetaType::QPen: {
        QPen pen = now.value<QPen>();
        pen.setWidth(pen.width() + 2);
        return pen;
    }
    default:
        return {};
    }
}

bool sameValue(const QMetaProperty &property, const QVariant &a, const QVariant &b)
{
    // Reading an enum property gives a variant of the enum type, while otherValue returns a plain
    // int. Comparing both as ints avoids a mismatch of type only.
    return property.isEnumType() ? a.toInt() == b.toInt() : a == b;
}

} // namespace

// Every property of the chart, its parts, a series, its value lists and the
// interaction: it has a notify signal, which a change of its value emits
// exactly once, and writing the value it has already emits nothing.
void tst_Chart::everyPropertyNotifies()
{
    TChart chart;
    // Allocated on the heap because the chart is its QObject parent and deletes it.
    auto *series = new TFastLineSeries(&chart);
    series->setParentChart(&chart);
    const QList<QObject *> objects {&chart,           chart.title(),      chart.legend(),
                                    chart.leftAxis(), chart.bottomAxis(), chart.backWall(),
                                    chart.leftWall(), chart.bottomWall(), chart.interaction(),
                                    series,           series->xValues(),  series->yValues()};
    int tried = 0;
    for (QObject *object : objects) {
        const QMetaObject *meta = object->metaObject();
        // Starts at the class's own properties. Inherited ones, such as those of QWidget, are left
        // out, as many of them have no notify signal.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QByteArray name
                = QByteArray(meta->className()) + "::" + QByteArray(property.name());
            QVERIFY2(property.hasNotifySignal(), name.constData());
            if (!property.isWritable())
                continue;
            const QVariant before = property.read(object);
            const QVariant other = otherValue(property, before);
            QVERIFY2(other.isValid(),
                     QByteArray(name + ": no other value of its type").constData());
            // Attached before the first write and kept for all three, so the expected totals are 1
            // after the change, still 1 after the repeat and 2 after changing back.
            QSignalSpy spy(object, property.notifySignal());
            QVERIFY2(property.write(object, other), name.constData());
            QVERIFY2(sameValue(property, property.read(object), other),
                     QByteArray(name + ": not kept").constData());
            QVERIFY2(spy.size() == 1,
                     QByteArray(name + ": a change notified " + QByteArray::number(spy.size())
                                + " times")
                         .constData());
            QVERIFY2(property.write(object, other), name.constData());
            QVERIFY2(spy.size() == 1,
                     QByteArray(name + ": the same value again notified").constData());
            // Writing the old value back also restores the object, so the next property is tried
            // on unchanged settings.
            QVERIFY2(property.write(object, before), name.constData());
            QVERIFY2(spy.size() == 2,
                     QByteArray(name + ": changing back did not notify").constData());
            ++tried;
        }
    }
    // Without this, a list of objects with no writable property would pass without having tested
    // anything.
    QVERIFY(tried > 0);
    // A change of a part notifies the chart too.
    QSignalSpy spy(&chart, &TChart::changed);
    chart.leftWall()->setPenColor(Qt::blue);
    chart.title()->setVisible(false);
    chart.title()->setVisible(false);
    // Two, not three: the pen colour and the first hiding of the title count, while hiding it
    // again changes nothing.
    QCOMPARE(spy.size(), 2);
}

void tst_Chart::layoutCached()
{
    DesignedChart c({225, 197}, QStringLiteral("Chart1"));
    const ChartLayout *first = &layoutOf(c.chart);
    // Copied by value, because the changes below renew the layout and the comparisons need the old
    // rectangles.
    const QRect plot = first->plot;
    const QRect back = first->back;
    // Queries read the one cached layout.
    QCOMPARE(&layoutOf(c.chart), first);
    QCOMPARE(c.chart.plotRect(), plot);
    QCOMPARE(&layoutOf(c.chart), first);

    // Each kind of change makes a new one.
    c.chart.setMarginTop(10);
    QCOMPARE(c.chart.backWallRect().top(), back.top() + 12); // 8 -> 20 of 197 pixels
    const QRect legendBefore = c.chart.legendRect();
    c.chart.resize(300, 197);
    // The legend is placed from the right edge and its width depends only on its text, so it moves
    // by the full 300 - 225 = 75 pixels and keeps its size.
    QCOMPARE(c.chart.legendRect(), legendBefore.translated(75, 0));
    QVERIFY(c.chart.plotRect().right() > plot.right() + 50);
    QFont big = chartFont();
    big.setPixelSize(22);
    c.chart.setFont(big);
    // Larger digits need a taller row of labels under the axis, which pushes the bottom of the
    // plot up.
    QVERIFY(c.chart.plotRect().bottom() < plot.bottom() - 5);
    c.chart.setFont(chartFont());
    const QRect legend = c.chart.legendRect();
    // The series has no title, so the legend shows its object name, and renaming the object has to
    // renew the layout.
    c.series.setObjectName(QStringLiteral("a much longer name"));
    QVERIFY(c.chart.legendRect().width() > legend.width());
    c.series.addXY(1, 5);
    // The first point gives a single Y of 5, padded by a tenth to 5.5.
    QCOMPARE(c.chart.leftAxis()->maximum(), 5.5);
}

void tst_Chart::bottomLabelCap_data()
{
    QTest::addColumn<int>("separation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");

    for (int separation : {10, 20}) {
        const QByteArray gap = QByteArray(" ") + QByteArray::number(separation);
        QTest::newRow(QByteArray("Chart2, counted" + gap).constData())
            << separation << QSize(505, 157) << 1.0 << 22.0;
        QTest::newRow(QByteArray("Chart1, sine" + gap).constData())
            << separation << QSize(225, 197) << -6.38 << 6.38;
        // The ends are only 3 apart but close to a million, so the width of the labels, not the
        // number of possible steps, limits the count.
        QTest::newRow(QByteArray("wide labels" + gap).constData())
            << separation << QSize(505, 157) << 1e6 << 1.000003e6;
        // Widths where 0, 10 and 20 % decide between steps of 1 and 2.
        QTest::newRow(QByteArray("tight 420" + gap).constData())
            << separation << QSize(420, 157) << 1.0 << 22.0;
        QTest::newRow(QByteArray("tight 450" + gap).constData())
            << separation << QSize(450, 157) << 1.0 << 22.0;
        QTest::newRow(QByteArray("narrow chart" + gap).constData())
            << separation << QSize(130, 157) << 1.0 << 22.0;
    }
    QTest::newRow("no gap") << 0 << QSize(420, 157) << 1.0 << 22.0;
    // The gap is three times the label width. Even so at least two labels are expected, which
    // bottomLabelCap relies on.
    QTest::newRow("large gap") << 300 << QSize(505, 157) << 1.0 << 22.0;
}

void tst_Chart::bottomLabelCap()
{
    QFETCH(int, separation);
    QFETCH(QSize, size);
    QFETCH(double, xMin);
    QFETCH(double, xMax);

    TChart chart;
    chart.resize(size);
    chart.setFont(chartFont());
    chart.bottomAxis()->setLabelsSeparation(separation);
    TFastLineSeries series;
    series.setParentChart(&chart);
    series.addXY(xMin, 0);
    series.addXY(xMax, 1);

    // Must come after setFont, as the chart measures its labels in the same font.
    const QFontMetrics fm(chart.font());
    const int length = chart.plotRect().width();
    const QList<double> values = chart.bottomAxis()->labelValues();
    const QStringList texts = chart.bottomAxis()->labelTexts();
    // Two labels are needed to work out the step from their distance below.
    QVERIFY(values.size() >= 2);
    QCOMPARE(texts.size(), values.size());
    const int width = widest(fm, texts);
    QVERIFY2(values.size() <= AxisTicks::maxLabelCount(length, width, separation),
             qPrintable(texts.join(QLatin1Char(' '))));

    // And as many as fit: the next finer step would break the cap.
    const AxisTicks::Step step = AxisTicks::stepAtLeast((values[1] - values[0]) * (1 - 1e-9));
    const AxisTicks::Step denser = finer(step);
    // Works out the labels that the chart would have had with the finer step. On 1 to 22, a step
    // of 2 gives 11 labels and the finer step of 1 gives 22.
    const QList<double> more = AxisTicks::valuesForStep(xMin, xMax, denser);
    QStringList moreTexts;
    for (double v : more)
        moreTexts.append(AxisTicks::format(v, denser, std::max(std::abs(xMin), std::abs(xMax))));
    // The cap is computed again from the finer labels, since these may have more decimals and be
    // wider than the ones shown.
    QVERIFY2(more.size() > AxisTicks::maxLabelCount(length, widest(fm, moreTexts), separation),
             qPrintable(moreTexts.join(QLatin1Char(' '))));
}

void tst_Chart::repaintOnlyOnChange_data()
{
    // Each value has to differ from the property's default. Otherwise the first write of it would
    // be no change and the expected repaint would not come.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("titleVisible") << QByteArray("titleVisible") << QVariant(false);
    QTest::newRow("titleText") << QByteArray("titleText") << QVariant(QStringList {QString()});
    QTest::newRow("legendVisible") << QByteArray("legendVisible") << QVariant(false);
    QTest::newRow("bottomAxisLabelsSeparation")
        << QByteArray("bottomAxisLabelsSeparation") << QVariant(20);
    QTest::newRow("marginTop") << QByteArray("marginTop") << QVariant(10);
    QTest::newRow("chart3DPercent") << QByteArray("chart3DPercent") << QVariant(10);
    QTest::newRow("view3D") << QByteArray("view3D") << QVariant(false);
    QTest::newRow("backWallBrushStyle")
        << QByteArray("backWallBrushStyle") << QVariant::fromValue(Qt::NoBrush);
    QTest::newRow("backWallBrushColor")
        << QByteArray("backWallBrushColor") << QVariant(QColor(Qt::yellow));
    QTest::newRow("leftWallColor") << QByteArray("leftWallColor") << QVariant(QColor(Qt::white));
    QTest::newRow("leftWallPenVisible") << QByteArray("leftWallPenVisible") << QVariant(false);
    QTest::newRow("color") << QByteArray("color") << QVariant(QColor(Qt::green));
    QTest::newRow("bevelOuter") << QByteArray("bevelOuter")
                                << QVariant::fromValue(TChart::Bevel::None);
}

void tst_Chart::repaintOnlyOnChange()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    TChart chart;
    chart.resize(225, 197);
    chart.show();
    // Showing the window causes paints of its own. They have to be over before the counter is
    // attached, or the first comparison with 0 would fail.
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCoreApplication::processEvents();
    PaintCounter paints(&chart);

    // First stage: writing back the value just read must not cause a repaint.
    QVERIFY(chart.setProperty(property, chart.property(property)));
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);

    QVERIFY(chart.setProperty(property, value));
    // A repaint is only requested by the write and arrives through the event loop, so the events
    // have to be processed before counting.
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 1);

    QVERIFY(chart.setProperty(property, value));
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 1);
}

void tst_Chart::pointAdditionsCoalesce()
{
    TChart chart;
    chart.resize(225, 197);
    TFastLineSeries series;
    series.setParentChart(&chart);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCoreApplication::processEvents();
    PaintCounter paints(&chart);

    // What a plot command does.
    chart.title()->setVisible(false);
    chart.bottomAxis()->setLabelsSeparation(20);
    chart.setMarginTop(10);
    series.clear();
    for (const chartsamples::Point &p : chartsamples::sine())
        series.addXY(p.x, p.y);
    // Every call above may ask for a repaint, but requests made before control returns to the
    // event loop are merged into one paint event.
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 1);

    // Separations below 0 are 0: from 0, no change and no repaint.
    chart.bottomAxis()->setLabelsSeparation(0);
    QCoreApplication::processEvents();
    paints.count = 0;
    chart.bottomAxis()->setLabelsSeparation(-5);
    chart.title()->setVisible(false);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
}

void tst_Chart::backWall_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("panelShows");

    QTest::newRow("clear") << int(Qt::NoBrush) << true;
    QTest::newRow("solid") << int(Qt::SolidPattern) << false;
}

void tst_Chart::backWall()
{
    QFETCH(int, style);
    QFETCH(bool, panelShows);

    TChart chart;
    chart.resize(225, 197);
    // Neither white nor the colour of a grid dot, so that each pixel can be counted for exactly
    // one fill.
    const QColor panel(200, 220, 240);
    chart.setColor(panel);
    chart.setBackWallBrushColor(Qt::white);
    chart.setBackWallBrushStyle(Qt::BrushStyle(style));
    const QImage image = render(chart);

    // Inside the back wall's outline only grid dots differ from its fill.
    const QRect inside = chart.backWallRect().adjusted(1, 1, -1, -1);
    QVERIFY(inside.width() > 20 && inside.height() > 20);
    int panelPixels = 0;
    int whitePixels = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds the result of the comparison, 1 or 0.
            panelPixels += c == panel;
            whitePixels += c == QColor(Qt::white);
        }
    }
    const int all = inside.width() * inside.height();
    if (panelShows) {
        QCOMPARE(whitePixels, 0);
        // A tenth of the pixels is left for the grid dots. The other colour, in contrast, must not
        // occur at all.
        QVERIFY2(panelPixels > all * 9 / 10, qPrintable(QString::number(panelPixels)));
    } else {
        QCOMPARE(panelPixels, 0);
        QVERIFY2(whitePixels > all * 9 / 10, qPrintable(QString::number(whitePixels)));
    }
}

void tst_Chart::leftWall_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("penVisible");

    // Read from a fresh chart, so the row follows the default instead of repeating it.
    QTest::newRow("default") << TChart().leftWallColor() << true;
    QTest::newRow("Chart2: white, no pen") << QColor(Qt::white) << false;
    QTest::newRow("green with pen") << QColor(Qt::green) << true;
}

void tst_Chart::leftWall()
{
    QFETCH(QColor, color);
    QFETCH(bool, penVisible);

    TChart chart;
    chart.resize(505, 157);
    chart.setLeftWallColor(color);
    chart.setLeftWallPenVisible(penVisible);
    const QImage image = render(chart);

    // The wall between the left axis and the back wall: a parallelogram
    // whose top edge rises one pixel per pixel to the right.
    const int d = chart.depth3D();
    // The column of the left axis. Together with the rows just above and below the plot it gives
    // the wall's front edge; a column i pixels to the right covers the same rows moved up by i.
    const int xa = chart.plotRect().left() - 1;
    const int yt = chart.plotRect().top() - 1;
    const int ya = chart.plotRect().bottom() + 1;
    // Makes sure that the loop below has enough to look at: with a depth of 8 it visits the
    // columns 2 to 6.
    QVERIFY(d >= 8);
    int wallPixels = 0;
    int all = 0;
    for (int i = 2; i < d - 1; ++i) {
        // Stays clear of the outlines at either end. For i = 5 the rows run from yt - 3 to ya - 7,
        // while the wall itself spans yt - 5 to ya - 5.
        for (int y = yt - i + 2; y < ya - i - 1; ++y) {
            ++all;
            wallPixels += image.pixelColor(xa + i, y) == color;
        }
    }
    QVERIFY2(wallPixels > all * 9 / 10, qPrintable(QString::number(wallPixels)));

    // The middle of the slanted top edge. With the pen it is black; without it the wall's fill has
    // to reach right up to the edge.
    const QColor edge = image.pixelColor(xa + d / 2, yt - d / 2);
    if (penVisible)
        QCOMPARE(edge, QColor(Qt::black));
    else
        QCOMPARE(edge, color);
}

void tst_Chart::depth()
{
    // Chart3's size; 10 % must look shallower than the default 15 %.
    TChart chart;
    chart.resize(217, 205);
    const int d15 = chart.depth3D();
    chart.setChart3DPercent(10);
    const int d10 = chart.depth3D();
    QVERIFY2(d10 < d15 && d10 > 0, qPrintable(QStringLiteral("%1 %2").arg(d10).arg(d15)));
    // Each depth may be off by half a pixel from rounding, which makes the two products differ by
    // at most 0.5 * 15 + 0.5 * 10 = 12.5.
    QVERIFY(std::abs(d10 * 15 - d15 * 10) <= 15); // in proportion, within rounding

    for (int percent : {10, 15}) {
        chart.setChart3DPercent(percent);
        const int d = chart.depth3D();
        const QRect plot = chart.plotRect();
        const QRect back = chart.backWallRect();
        // The back wall is the plot's frame moved right and up by the depth. The frame lies one
        // pixel outside the plot, which accounts for the 1 in each line.
        QCOMPARE(back.left(), plot.left() - 1 + d);
        QCOMPARE(back.bottom(), plot.bottom() + 1 - d);
        QCOMPARE(back.right() - plot.right() - 1, d);
        // Painted so: the back wall's corner and the left wall's top edge.
        const QImage image = render(chart);
        QCOMPARE(image.pixelColor(back.topLeft()), QColor(Qt::black));
        // One pixel diagonally outside the corner belongs to neither wall, so the bare panel must
        // show there.
        QCOMPARE(image.pixel(back.left() - 1, back.top() - 1),
                 chart.palette().color(QPalette::Button).rgb());
        QCOMPARE(image.pixelColor(plot.left() - 1 + d / 2, plot.top() - 1 - d / 2),
                 QColor(Qt::black));
    }
}

void tst_Chart::legend()
{
    TChart chart;
    chart.resize(505, 157);
    TFastLineSeries series;
    series.setObjectName(QStringLiteral("Series3"));
    series.setParentChart(&chart);
    const QRect plot = chart.plotRect();
    const QRect byName = chart.legendRect();
    QVERIFY(!byName.isEmpty());
    QVERIFY(byName.left() > chart.backWallRect().right());

    // No title: the object name is shown, as wide as that title would be.
    series.setTitle(QStringLiteral("Series3"));
    // The title now equals the object name, so the legend must come out the same, in place and in
    // size.
    QCOMPARE(chart.legendRect(), byName);

    // A longer title widens the legend by as much as it narrows the plot.
    series.setTitle(QStringLiteral("Series3, a longer title"));
    const QRect wide = chart.legendRect();
    QVERIFY(wide.width() > byName.width());
    QCOMPARE(wide.right(), byName.right());
    // The legend grows to the left from a fixed right edge, and the plot gives up exactly the
    // width it gains.
    QCOMPARE(plot.right() - chart.plotRect().right(), wide.width() - byName.width());

    // Hidden, it gives its room back to the plot.
    chart.setLegendVisible(false);
    QVERIFY(chart.legendRect().isNull());
    // More than the legend's own width is gained, as the space kept around it is freed too.
    QVERIFY(chart.plotRect().right() > plot.right() + byName.width());

    // The swatch in the series' colour.
    chart.setLegendVisible(true);
    series.setSeriesColor(Qt::blue);
    const QImage image = render(chart);
    int swatch = 0;
    for (int y = wide.top(); y <= wide.bottom(); ++y) {
        // Only the first 21 columns are searched, as the swatch stands at the left of the row. The
        // rectangle measured before is still valid, because hiding and showing the legend again
        // does not move it.
        for (int x = wide.left(); x <= wide.left() + 20; ++x)
            swatch += image.pixelColor(x, y) == QColor(Qt::blue);
    }
    QVERIFY2(swatch >= 12, qPrintable(QString::number(swatch)));
}

void tst_Chart::curveInsidePlotArea()
{
    DesignedChart c({225, 197}, QStringLiteral("Chart1"));
    fill(c.series, chartsamples::sine());
    const QImage image = render(c.chart);
    const QRect plot = c.chart.plotRect();
    const QRect legend = c.chart.legendRect();
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isRed(image.pixel(x, y)))
                continue;
            if (plot.contains(x, y))
                ++inside;
            else
                QVERIFY2(legend.contains(x, y),
                         qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
        }
    }
    // A line across the width, up and down two periods.
    QVERIFY2(inside > plot.width() * 2, qPrintable(QString::number(inside)));

    // The bevel keeps its colours: light above and left, dark below and right.
    const QRgb light = c.chart.palette().color(QPalette::Light).rgb();
    const QRgb dark = c.chart.palette().color(QPalette::Dark).rgb();
    QVERIFY(light != dark);
    // The loops leave out the top right and bottom left corners, where light and dark meet. The
    // top left one must be light and the bottom right one dark.
    for (int x = 0; x < image.width() - 1; ++x) {
        QCOMPARE(image.pixel(x, 0), light);
        QCOMPARE(image.pixel(x + 1, image.height() - 1), dark);
    }
    for (int y = 0; y < image.height() - 1; ++y) {
        QCOMPARE(image.pixel(0, y), light);
        QCOMPARE(image.pixel(image.width() - 1, y + 1), dark);
    }
}

void tst_Chart::crispAtPixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("minWidth"); // device pixels of a one-pixel line
    QTest::addColumn<int>("maxWidth");

    QTest::newRow("1") << qreal(1) << 1 << 1;
    // At 1.25 a line is one or two device pixels wide, depending on its place: logical column 52
    // runs from 65 to 66 and covers one, column 53 runs from 66 to 68 and covers two.
    QTest::newRow("1.25") << qreal(1.25) << 1 << 2;
    QTest::newRow("1.5") << qreal(1.5) << 1 << 2;
    QTest::newRow("2") << qreal(2) << 2 << 2;
}

void tst_Chart::crispAtPixelRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(int, minWidth);
    QFETCH(int, maxWidth);

    DesignedChart c({225, 197}, QStringLiteral("Chart1"));
    fill(c.series, chartsamples::sine());
    const QImage image = render(c.chart, ratio);
    const QRect plot = c.chart.plotRect();
    const QRgb axis = c.chart.palette().color(QPalette::ButtonText).rgb();
    // Maps the near edge of a logical pixel to a device pixel. Pixel p covers device(p) up to, but
    // not including, device(p + 1). As neighbours share the rounded edge, there are no gaps and no
    // overlaps at fractional ratios.
    const auto device
        = [ratio](int logical) { return static_cast<int>(std::round(logical * ratio)); };

    // The left axis covers exactly the device columns of its logical column,
    // in the axis colour only (no blending), and so does the bottom axis.
    // Tick marks join the axes on the outside, at the label rows and columns.
    const ChartLayout &layout = layoutOf(c.chart);
    QSet<int> tickRows;
    QSet<int> tickColumns;
    for (const ChartLayout::Label &label : layout.y.labels) {
        for (int d = device(label.position); d < device(label.position + 1); ++d)
            tickRows.insert(d);
    }
    for (const ChartLayout::Label &label : layout.x.labels) {
        for (int d = device(label.position); d < device(label.position + 1); ++d)
            tickColumns.insert(d);
    }
    // Without ticks the exceptions made for them below would go untested.
    QVERIFY(!tickRows.isEmpty() && !tickColumns.isEmpty());
    const int x0 = device(plot.left() - 1);
    const int x1 = device(plot.left());
    QVERIFY(x1 - x0 >= minWidth && x1 - x0 <= maxWidth);
    for (int y = device(plot.top()); y < device(plot.bottom() + 1); ++y) {
        for (int x = x0; x < x1; ++x)
            QCOMPARE(image.pixel(x, y), axis);
        // The device column just outside the axis may carry axis ink only where a tick joins it.
        // Elsewhere that would mean the line is wider than planned.
        QVERIFY(tickRows.contains(y) || image.pixel(x0 - 1, y) != axis);
        // The left wall's lower edge meets the axis in the plot's last row.
        QVERIFY(y >= device(plot.bottom()) || image.pixel(x1, y) != axis);
    }
    const int y0 = device(plot.bottom() + 1);
    const int y1 = device(plot.bottom() + 2);
    QVERIFY(y1 - y0 >= minWidth && y1 - y0 <= maxWidth);
    for (int x = device(plot.left()); x < device(plot.right() + 1); ++x) {
        for (int y = y0; y < y1; ++y)
            QCOMPARE(image.pixel(x, y), axis);
        // The first plot column is excepted, as the lower edge of the left wall starts there.
        QVERIFY(x < device(plot.left() + 1) || image.pixel(x, y0 - 1) != axis);
        QVERIFY(tickColumns.contains(x) || image.pixel(x, y1) != axis);
    }
    // Fills and outlines tile: across the left wall, between the axis and the
    // back wall's outline, no device pixel shows the panel.
    const QRgb panel = c.chart.palette().color(QPalette::Button).rgb();
    const int d = layout.depth;
    const int wallRow = device(plot.top() + plot.height() / 2) + 1;
    // Goes across the wall in a single row at about half the plot's height. A seam between fill
    // and outline, caused by different rounding, would let the panel colour through.
    for (int x = x1; x < device(plot.left() - 1 + d); ++x)
        QVERIFY2(image.pixel(x, wallRow) != panel, qPrintable(QString::number(x)));
    // Only a ratio of 2 maps back to ratio 1 by plain halving, so the comparison of places is
    // limited to it.
    if (ratio != 2)
        return;

    // The curve in the same place as at ratio 1, within the plot area.
    const QImage single = render(c.chart);
    // Collects the smallest rectangle around the red pixels in the area. It starts null, and
    // uniting it with a first pixel gives just that pixel; if nothing is red it stays empty.
    const auto redBounds = [](const QImage &img, const QRect &area) {
        QRect bounds;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (isRed(img.pixel(x, y)))
                    bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    };
    const QRect at1 = redBounds(single, plot);
    const QRect at2 = redBounds(image, QRect(plot.topLeft() * 2, plot.size() * 2));
    QVERIFY(!at1.isEmpty() && !at2.isEmpty());
    // Halving with whole numbers puts the device columns 2n and 2n + 1 both on logical column n.
    // One pixel of tolerance allows for the finer position of the line.
    QVERIFY2(std::abs(at2.left() / 2 - at1.left()) <= 1
                 && std::abs(at2.right() / 2 - at1.right()) <= 1
                 && std::abs(at2.top() / 2 - at1.top()) <= 1
                 && std::abs(at2.bottom() / 2 - at1.bottom()) <= 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4 vs %5,%6 %7x%8")
                            .arg(at1.x())
                            .arg(at1.y())
                            .arg(at1.width())
                            .arg(at1.height())
                            .arg(at2.x())
                            .arg(at2.y())
                            .arg(at2.width())
                            .arg(at2.height())));
}

void tst_Chart::seriesLifetime()
{
    // Chart and series are on the heap here so that the test can choose which one is deleted
    // first.
    auto *chart = new TChart;
    chart->resize(225, 197);
    auto *series = new TFastLineSeries;
    series->setParentChart(chart);
    series->addXY(1, 2);
    QCOMPARE(chart->seriesList(), QList<TFastLineSeries *> {series});

    // The series dies first.
    delete series;
    QVERIFY(chart->seriesList().isEmpty());
    // The legend disappears with the last series, and painting afterwards must not touch the
    // deleted one.
    QVERIFY(chart->legendRect().isNull());
    checkPainted(*chart);

    // The chart dies first, also when it owns the series as a child.
    QPointer<TFastLineSeries> free = new TFastLineSeries;
    // Both series are attached to the chart in the same way, but only this one also has it as
    // QObject parent. Deleting the chart must therefore delete this one, and leave the other alive
    // with its link to the chart cleared.
    QPointer<TFastLineSeries> child = new TFastLineSeries(chart);
    free->setParentChart(chart);
    child->setParentChart(chart);
    QCOMPARE(chart->seriesList().size(), 2);
    delete chart;
    QVERIFY(child.isNull());
    QVERIFY(free);
    QCOMPARE(free->parentChart(), nullptr);

    // Moving a series between charts.
    TChart a;
    TChart b;
    free->setParentChart(&a);
    // Attaching to a second chart must detach from the first, or that one would keep a pointer
    // which dangles after the deletion below.
    free->setParentChart(&b);
    QVERIFY(a.seriesList().isEmpty());
    QCOMPARE(b.seriesList(), QList<TFastLineSeries *> {free.data()});
    delete free;
    QVERIFY(b.seriesList().isEmpty());
}

void tst_Chart::degenerateLayouts()
{
    // Sizes and settings that leave little or no room must neither crash nor
    // place the plot outside the panel.
    TChart chart;
    TFastLineSeries series;
    // A title this long makes a legend far wider than any of the sizes tried.
    series.setTitle(QString(200, QLatin1Char('W')));
    series.setParentChart(&chart);
    series.addXY(-kDoubleMax, kDoubleMax);
    series.addXY(kDoubleMax, -kDoubleMax);
    for (const QSize size :
         {QSize(0, 0), QSize(1, 1), QSize(12, 9), QSize(60, 40), QSize(225, 197)}) {
        for (int percent : {0, 100}) {
            chart.resize(size);
            chart.setChart3DPercent(percent);
            chart.setMarginTop(percent);
            // 100 gives ten empty title lines and 0 gives none, so the same loop also varies the
            // height of the title.
            chart.setTitleText(QStringList(percent / 10, QString()));
            const QRect plot = chart.plotRect();
            // Either there is no plot at all, or it lies inside the one-pixel bevel. For the
            // smallest sizes the inner rectangle is empty, so only the null plot can pass.
            QVERIFY(plot.isNull() || QRect(QPoint(1, 1), size - QSize(2, 2)).contains(plot));
            // A size of 0 by 0 gives an image without pixels, so there is nothing to paint on or
            // to check.
            if (!size.isEmpty())
                checkPainted(chart);
        }
    }
    // With room again the plot must come back, so an earlier layout without one may not stick. The
    // 3D percentage is still 100 from the last pass, hence a depth above 0.
    chart.setMarginTop(4);
    chart.setTitleText({});
    chart.resize(225, 197);
    chart.setLegendVisible(false);
    QVERIFY(!chart.plotRect().isNull());
    QVERIFY(chart.depth3D() > 0);
}

void tst_Chart::paintsTheLayout_data()
{
    QTest::addColumn<int>("chart");
    QTest::addColumn<bool>("plotted");
    // The number is an index into DesignedCharts::charts(), while the row name counts from 1.
    for (int i = 0; i < 3; ++i) {
        for (bool plotted : {false, true}) {
            const QByteArray name
                = "Chart" + QByteArray::number(i + 1) + (plotted ? ", plotted" : ", as designed");
            QTest::newRow(name.constData()) << i << plotted;
        }
    }
}

void tst_Chart::paintsTheLayout()
{
    QFETCH(int, chart);
    QFETCH(bool, plotted);
    DesignedCharts charts;
    if (plotted)
        charts.plot();
    TChart &c = *charts.charts()[chart];
    // A reference into the chart. It can be used to the end of the test because nothing below
    // changes the chart, so the image and the layout belong together.
    const ChartLayout &l = layoutOf(c);
    QVERIFY(!l.plot.isNull() && l.depth > 0);
    const QImage image = render(c);
    const QRgb ink = c.palette().color(QPalette::ButtonText).rgb();
    const QRgb black = QColor(Qt::black).rgb();

    // The back wall's top and right edges (the others lie behind the plot).
    for (int x = l.back.left(); x <= l.back.right(); ++x)
        QCOMPARE(image.pixel(x, l.back.top()), ink);
    for (int y = l.back.top(); y <= l.back.bottom(); ++y)
        QCOMPARE(image.pixel(l.back.right(), y), ink);
    // The axes along the plot's left and bottom edges, and a tick per label.
    for (int y = l.plot.top() - 1; y <= l.plot.bottom() + 1; ++y)
        QCOMPARE(image.pixel(l.plot.left() - 1, y), ink);
    for (int x = l.plot.left() - 1; x <= l.plot.right() + 1; ++x)
        QCOMPARE(image.pixel(x, l.plot.bottom() + 1), ink);
    QVERIFY(l.x.labels.size() >= 2 && l.y.labels.size() >= 2);
    for (const ChartLayout::Label &label : l.y.labels) {
        // A tick starts next to the axis line and runs outwards for its full length.
        for (int i = 1; i <= ChartMetrics::kTick; ++i)
            QCOMPARE(image.pixel(l.plot.left() - 1 - i, label.position), ink);
        // The background is taken from the corner of the label's own box, which the digits are
        // expected to leave free.
        QVERIFY2(inkContrast(image, label.box, image.pixel(label.box.topLeft())) > 0.5,
                 qPrintable(label.text));
    }
    for (const ChartLayout::Label &label : l.x.labels) {
        for (int i = 1; i <= ChartMetrics::kTick; ++i)
            QCOMPARE(image.pixel(label.position, l.plot.bottom() + 1 + i), ink);
        QVERIFY2(inkContrast(image, label.box, image.pixel(label.box.topLeft())) > 0.5,
                 qPrintable(label.text));
    }
    // The legend: a white box in a black outline, the swatch in the series'
    // colour, and its shadow to the lower right.
    QCOMPARE(l.legendRows.size(), 1);
    QCOMPARE(image.pixel(l.legend.topLeft()), black);
    QCOMPARE(image.pixel(l.legend.bottomRight()), black);
    QCOMPARE(image.pixel(l.legend.left() + 1, l.legend.top() + 1), QColor(Qt::white).rgb());
    const QRect swatch = l.legendRows[0].swatch;
    QCOMPARE(image.pixel(swatch.topLeft()), black);
    // The designed series colour; the swatch's border is black whatever that colour is.
    QCOMPARE(image.pixel(swatch.center()), QColor(Qt::red).rgb());
    QCOMPARE(image.pixel(l.legendShadow.bottomRight()), c.palette().color(QPalette::Dark).rgb());
    // Outside the plot no curve.
    checkPainted(c);
}

void tst_Chart::readableOnAnyPalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void tst_Chart::readableOnAnyPalette()
{
    QFETCH(bool, dark);
    DesignedCharts charts;
    charts.plot();
    const QList<TChart *> list = charts.charts();
    const QList<QLabel *> captions = charts.captions();
    for (qsizetype i = 0; i < list.size(); ++i) {
        TChart &c = *list[i];
        // The palette passes down to the caption, a child of the chart, so both are drawn in the
        // dark colours. It has to be set before rendering and before the layout is read.
        if (dark)
            c.setPalette(darkPalette());
        const QImage image = render(c);
        const ChartLayout &l = layoutOf(c);
        // Just inside the bevel at the top left corner, where only the panel is drawn.
        const QRgb panel = image.pixel(2, 2);
        const QRgb legendFill = image.pixel(l.legend.left() + 1, l.legend.top() + 1);
        // The designed colours keep their meaning on either palette.
        QCOMPARE(panel, c.palette().color(QPalette::Button).rgb());
        QCOMPARE(legendFill, QColor(Qt::white).rgb());
        // A failing check leaves only the lambda, so the remaining texts are still examined. The
        // legend text is compared with the legend's white fill and not with the panel, since that
        // box stays white on a dark palette.
        const auto readable = [&](const QRect &box, QRgb background, const QString &what) {
            const double contrast = inkContrast(image, box, background);
            QVERIFY2(
                contrast > 0.5,
                qPrintable(QStringLiteral("%1 of %2: %3").arg(what, c.objectName()).arg(contrast)));
        };
        for (const ChartLayout::LegendRow &row : l.legendRows)
            readable(row.textBox, legendFill, QStringLiteral("legend text"));
        for (const ChartLayout::Label &label : l.x.labels + l.y.labels)
            readable(label.box, panel, QStringLiteral("axis label ") + label.text);
        readable(captions[i]->geometry(), panel, QStringLiteral("caption"));
        // Outlines and axes stand out from the panel: the clear back wall's
        // top edge and the left axis.
        readable(QRect(l.back.left() + 1, l.back.top(), l.back.width() - 2, 1), panel,
                 QStringLiteral("back wall outline"));
        readable(QRect(l.plot.left() - 1, l.plot.top(), 1, l.plot.height()), panel,
                 QStringLiteral("left axis"));
    }
}

// The ends of each axis range map onto the plot area's outermost pixel
// columns and rows: their ticks sit on them, and so does a curve that runs
// along the range's ends.
void tst_Chart::rangeEndsOnOutermostPixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("view3D");
    QTest::newRow("Chart1") << QSize(225, 197) << true;
    QTest::newRow("even") << QSize(300, 200) << true;
    QTest::newRow("odd") << QSize(301, 201) << true;
    QTest::newRow("odd, flat") << QSize(301, 201) << false;
}

void tst_Chart::rangeEndsOnOutermostPixels()
{
    QFETCH(QSize, size);
    QFETCH(bool, view3D);
    DesignedChart c(size, QStringLiteral("Chart1"));
    c.chart.setLegendVisible(false);
    c.chart.setView3D(view3D);
    // The points are joined in this order: down the left edge, along the bottom and up the right
    // edge. The final loops look for the last two of these lines.
    for (const auto &[x, y] : {std::pair {0.0, 1.0}, {0.0, 0.0}, {10.0, 0.0}, {10.0, 1.0}})
        c.series.addXY(x, y);
    QCOMPARE(c.chart.bottomAxis()->minimum(), 0.0);
    QCOMPARE(c.chart.bottomAxis()->maximum(), 10.0);
    // The ends of the range must be labelled values here, as the checks below look for a tick on
    // each outermost column and row.
    QCOMPARE(c.chart.leftAxis()->labelValues().first(), 0.0);
    QCOMPARE(c.chart.leftAxis()->labelValues().last(), 1.0);
    QCOMPARE(c.chart.bottomAxis()->labelValues().last(), 10.0);
    const QImage image = render(c.chart);
    const QRect plot = c.chart.plotRect();
    const QRgb axis = c.chart.palette().color(QPalette::ButtonText).rgb();
    const auto at = [](int x, int y) -> QByteArray {
        return QByteArray::number(x) + ',' + QByteArray::number(y);
    };

    // Bottom-axis ticks hang below the axis line, left-axis ticks left of it.
    const int belowAxis = plot.bottom() + 3;
    for (int column : {plot.left(), plot.right()}) {
        QVERIFY2(image.pixel(column, belowAxis) == axis, at(column, belowAxis).constData());
        // Both neighbours must be free of ink, so the tick is exactly one pixel wide and on the
        // outermost column, not spread over two.
        for (int beside : {column - 1, column + 1})
            QVERIFY2(image.pixel(beside, belowAxis) != axis, at(beside, belowAxis).constData());
    }
    const int leftOfAxis = plot.left() - 3;
    for (int row : {plot.top(), plot.bottom()}) {
        QVERIFY2(image.pixel(leftOfAxis, row) == axis, at(leftOfAxis, row).constData());
        for (int beside : {row - 1, row + 1})
            QVERIFY2(image.pixel(leftOfAxis, beside) != axis, at(leftOfAxis, beside).constData());
    }
    // Inside, the grid continues the ticks on the back wall, moved up and
    // right by the depth: each grid column is dotted, its neighbours are
    // blank but where the grid rows cross them.
    const int dp = c.chart.depth3D();
    // Leaves out the outline, so that only the fill, the grid and the curve are searched.
    const QRect back = c.chart.backWallRect().adjusted(1, 1, -1, -1);
    const QRgb grid = qRgb(128, 128, 128);
    QList<int> gridColumns;
    QList<int> gridRows;
    // Finds the inner ticks in the picture itself and moves them by the depth. With a depth of 12,
    // a tick at column 100 puts a grid line at column 112; for the rows below the same shift goes
    // upwards.
    for (int x = plot.left() + 1; x < plot.right(); ++x)
        if (image.pixel(x, belowAxis) == axis)
            gridColumns.append(x + dp);
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        if (image.pixel(leftOfAxis, y) == axis)
            gridRows.append(y - dp);
    QVERIFY(!gridColumns.isEmpty() && !gridRows.isEmpty());
    // Counts grid dots in a column but skips the rows of the grid, because a horizontal line
    // crossing there would be taken for a dot of this column. greyInRow does the same the other
    // way round.
    const auto greyInColumn = [&](int x) {
        int n = 0;
        for (int y = back.top(); y <= back.bottom(); ++y)
            n += !gridRows.contains(y) && image.pixel(x, y) == grid ? 1 : 0;
        return n;
    };
    const auto greyInRow = [&](int y) {
        int n = 0;
        for (int x = back.left(); x <= back.right(); ++x)
            n += !gridColumns.contains(x) && image.pixel(x, y) == grid ? 1 : 0;
        return n;
    };
    for (int x : gridColumns) {
        QVERIFY2(greyInColumn(x) > 0, at(x, back.top()).constData());
        // A dot beside the column would mean that the grid line is blurred or shifted against its
        // tick.
        QVERIFY2(greyInColumn(x - 1) == 0 && greyInColumn(x + 1) == 0,
                 at(x, back.top()).constData());
    }
    for (int y : gridRows) {
        QVERIFY2(greyInRow(y) > 0, at(back.left(), y).constData());
        QVERIFY2(greyInRow(y - 1) == 0 && greyInRow(y + 1) == 0, at(back.left(), y).constData());
    }

    // The curve along the bottom row and the right column, corners aside.
    for (int x = plot.left() + 1; x < plot.right(); ++x)
        QVERIFY2(isRed(image.pixel(x, plot.bottom())), at(x, plot.bottom()).constData());
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        QVERIFY2(isRed(image.pixel(plot.right(), y)), at(plot.right(), y).constData());
}

// Supplies main() with an application object, which widgets need, and runs the slots of the class.
// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(tst_Chart)
#include "tst_chart.moc"
