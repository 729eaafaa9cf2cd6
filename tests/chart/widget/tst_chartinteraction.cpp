// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The chart under the user's hands: real mouse, wheel and key events on an
// offscreen chart, checked against the axes' own mapping.

#include "view/ViewHistory.h"
#include "widget/ChartInteraction_p.h"

#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <vector>

using namespace fpchart;

// A point of a readout table: which series, and where from the pointer.
struct Offset
{
    int series; // 0 or 1
    QPoint pixels; // right and down
};
Q_DECLARE_METATYPE(Offset)

namespace {

struct Ranges
{
    double x0, x1, y0, y1;
};

Ranges ranges(const TChart &chart)
{
    return {chart.bottomAxis()->minimum(), chart.bottomAxis()->maximum(),
            chart.leftAxis()->minimum(), chart.leftAxis()->maximum()};
}

// Bit for bit.
bool same(const Ranges &a, const Ranges &b)
{
    return a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1;
}

QByteArray describe(const Ranges &r)
{
    return QByteArray::number(r.x0, 'g', 17) + " … " + QByteArray::number(r.x1, 'g', 17) + ", "
        + QByteArray::number(r.y0, 'g', 17) + " … " + QByteArray::number(r.y1, 'g', 17);
}

#define COMPARE_RANGES(actual, expected)                                                           \
    QVERIFY2(same(actual, expected),                                                               \
             QByteArray(describe(actual) + " against " + describe(expected)).constData())

void press(TChart &chart, Qt::MouseButton button, QPoint at)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(chart.mapToGlobal(at)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(&chart, &event);
}

void wheel(TChart &chart, QPoint pos, int angle, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent event(QPointF(pos), QPointF(chart.mapToGlobal(pos)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
}

void drag(TChart &chart, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint from,
          QPoint to)
{
    QTest::mousePress(&chart, button, modifiers, from);
    // Several steps, as a hand moves.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(&chart, from + (to - from) * i / 4);
    QTest::mouseRelease(&chart, button, modifiers, to);
}

QPoint pixelOf(const TChart &chart, double x, double y)
{
    return QPointF(chart.bottomAxis()->mapToPixel(x), chart.leftAxis()->mapToPixel(y)).toPoint();
}

QPoint intoPlotOf(const TChart &chart, QPoint at)
{
    const QRect plot = chart.plotRect();
    return {std::clamp(at.x(), plot.left(), plot.right()),
            std::clamp(at.y(), plot.top(), plot.bottom())};
}

} // namespace

class TestChartInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void boxZoom_data();
    void boxZoom();
    void bandIsCrispAndGoesAfterRelease();
    void resetGivesAutomaticBack_data();
    void resetGivesAutomaticBack();
    void wheelKeepsPointUnderCursor_data();
    void wheelKeepsPointUnderCursor();
    void panFollowsMouse_data();
    void panFollowsMouse();
    void keys_data();
    void keys();
    void readout_data();
    void readout();
    void readoutAwayFromPoints();
    void clearingReturnsToAutomatic();
    void zoomIsBounded_data();
    void zoomIsBounded();
    void stepsAreRemembered();
    void focusFrameOnlyFromKeyboard();
    void contextMenu_data();
    void contextMenu();
    void accessibility();
    void describesPointsInView_data();
    void describesPointsInView();
    void describesLongSeriesInView_data();
    void describesLongSeriesInView();
    void descriptionOncePerTurn();
    void descriptionHeardAfterUnheardChanges();
    void reverseDrags_data();
    void reverseDrags();
    void historyKeys_data();
    void historyKeys();
    void historyInTheMenu();
    void historyAfterOtherChanges();
    void gesturesFollowSettings_data();
    void gesturesFollowSettings();
    void readoutNearestOfSeveral_data();
    void readoutNearestOfSeveral();
    void oneAxis_data();
    void oneAxis();
    void backWallBandStartsABox_data();
    void backWallBandStartsABox();
    void refusedBoxes_data();
    void refusedBoxes();
    void tinyMagnitudes_data();
    void tinyMagnitudes();
    void tinyDataDrawnAsAtUnitScale_data();
    void tinyDataDrawnAsAtUnitScale();

private:
    std::unique_ptr<TChart> chart;
    TFastLineSeries *series = nullptr;
};

void TestChartInteraction::init()
{
    chart = std::make_unique<TChart>();
    chart->setObjectName(QStringLiteral("chart"));
    chart->resize(400, 300);
    chart->setView3D(false);
    series = new TFastLineSeries(chart.get());
    series->setTitle(QStringLiteral("Sin(x)"));
    series->setSeriesColor(Qt::red);
    series->setParentChart(chart.get());
    for (int i = -22; i <= 22; ++i)
        series->addXY(i * 0.29, std::sin(i * 0.29));
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
}

void TestChartInteraction::cleanup()
{
    QToolTip::hideText();
    chart.reset();
}

void TestChartInteraction::boxZoom_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    QTest::newRow("middle") << QPoint(120, 80) << QPoint(220, 160);
    QTest::newRow("thin") << QPoint(100, 100) << QPoint(104, 200);
    QTest::newRow("from a corner of the plot") << QPoint(-1, -1) << QPoint(200, 150);
}

void TestChartInteraction::boxZoom()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const QRect plot = chart->plotRect();
    if (from == QPoint(-1, -1))
        from = plot.topLeft();

    // What the box covers, read through the chart's mapping before it moves.
    const double x0 = chart->bottomAxis()->mapFromPixel(from.x());
    const double x1 = chart->bottomAxis()->mapFromPixel(to.x());
    const double y0 = chart->leftAxis()->mapFromPixel(to.y());
    const double y1 = chart->leftAxis()->mapFromPixel(from.y());

    drag(*chart, Qt::LeftButton, {}, from, to);
    QVERIFY(!chart->bottomAxis()->automatic());
    QVERIFY(!chart->leftAxis()->automatic());
    QCOMPARE(chart->bottomAxis()->minimum(), x0);
    QCOMPARE(chart->bottomAxis()->maximum(), x1);
    QCOMPARE(chart->leftAxis()->minimum(), y0);
    QCOMPARE(chart->leftAxis()->maximum(), y1);
    // The box's corners are now the plot's.
    QVERIFY(std::abs(chart->bottomAxis()->mapToPixel(x1) - (plot.right() + 0.5)) < 1e-6);
    QVERIFY(std::abs(chart->leftAxis()->mapToPixel(y1) - (plot.top() + 0.5)) < 1e-6);
}

void TestChartInteraction::bandIsCrispAndGoesAfterRelease()
{
    const QImage before = chart->grab().toImage();
    const QPoint from(110, 90);
    const QPoint to(200, 170);
    QTest::mousePress(chart.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(chart.get(), to);
    const QImage during = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The outline is one pixel of the highlight colour, with no smear beside it.
    const QColor highlight = chart->palette().color(QPalette::Highlight);
    const int midY = (from.y() + to.y()) / 2;
    QCOMPARE(QColor(during.pixel(from.x(), midY)), highlight);
    QCOMPARE(QColor(during.pixel(to.x(), midY)), highlight);
    QVERIFY(QColor(during.pixel(from.x() - 1, midY)) != highlight);
    QVERIFY(QColor(during.pixel(from.x() + 1, midY)) != highlight);

    // Moving back to the start and letting go changes nothing and leaves no band.
    QTest::mouseMove(chart.get(), from);
    QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, from);
    QVERIFY(chart->bottomAxis()->automatic());
    QCOMPARE(chart->grab().toImage(), before);
}

void TestChartInteraction::resetGivesAutomaticBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("upper-left drag") << QStringLiteral("drag");
    QTest::newRow("double click") << QStringLiteral("double");
    QTest::newRow("Home") << QStringLiteral("home");
    QTest::newRow("menu: reset") << QStringLiteral("menu");
}

void TestChartInteraction::resetGivesAutomaticBack()
{
    QFETCH(QString, how);
    const Ranges automatic = ranges(*chart);
    const QImage first = chart->grab().toImage();
    drag(*chart, Qt::LeftButton, {}, QPoint(150, 100), QPoint(250, 200));
    wheel(*chart, QPoint(160, 120), 240);
    QVERIFY(ranges(*chart).x0 != automatic.x0);

    if (how == QLatin1String("drag")) {
        drag(*chart, Qt::LeftButton, {}, QPoint(250, 200), QPoint(150, 100));
    } else if (how == QLatin1String("double")) {
        QTest::mouseDClick(chart.get(), Qt::LeftButton, {}, QPoint(180, 150));
    } else if (how == QLatin1String("home")) {
        chart->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(chart.get(), Qt::Key_Home);
    } else {
        chart->interaction()->openContextMenu(chart->mapToGlobal(QPoint(100, 100)));
        QMenu *menu = chart->interaction()->contextMenu();
        QVERIFY(menu);
        menu->actions().first()->trigger();
    }
    QVERIFY(chart->bottomAxis()->automatic());
    QVERIFY(chart->leftAxis()->automatic());
    const Ranges after = ranges(*chart);
    QCOMPARE(after.x0, automatic.x0);
    QCOMPARE(after.x1, automatic.x1);
    QCOMPARE(after.y0, automatic.y0);
    QCOMPARE(after.y1, automatic.y1);
    QCOMPARE(chart->grab().toImage(), first);
}

void TestChartInteraction::wheelKeepsPointUnderCursor_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("angle");

    QTest::newRow("in, centre") << QPoint(200, 150) << 120;
    QTest::newRow("in, near a corner") << QPoint(60, 40) << 120;
    QTest::newRow("out") << QPoint(250, 200) << -120;
    QTest::newRow("three notches in") << QPoint(300, 100) << 360;
    QTest::newRow("half a notch") << QPoint(150, 220) << 60;
}

void TestChartInteraction::wheelKeepsPointUnderCursor()
{
    QFETCH(QPoint, pos);
    QFETCH(int, angle);
    QVERIFY(chart->plotRect().contains(pos));
    const double x = chart->bottomAxis()->mapFromPixel(pos.x());
    const double y = chart->leftAxis()->mapFromPixel(pos.y());
    const Ranges before = ranges(*chart);

    wheel(*chart, pos, angle);
    const Ranges after = ranges(*chart);
    const double factor = std::pow(0.8, angle / 120.0);
    QVERIFY(std::abs((after.x1 - after.x0) / (before.x1 - before.x0) - factor) < 1e-9);
    QVERIFY(std::abs(chart->bottomAxis()->mapToPixel(x) - pos.x()) < 0.5);
    QVERIFY(std::abs(chart->leftAxis()->mapToPixel(y) - pos.y()) < 0.5);
}

void TestChartInteraction::panFollowsMouse_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    QTest::newRow("middle, right and down")
        << int(Qt::MiddleButton) << 0 << QPoint(150, 100) << QPoint(230, 160);
    QTest::newRow("middle, left and up")
        << int(Qt::MiddleButton) << 0 << QPoint(200, 200) << QPoint(90, 60);
    QTest::newRow("Ctrl+left") << int(Qt::LeftButton) << int(Qt::ControlModifier)
                               << QPoint(180, 120) << QPoint(120, 180);
}

void TestChartInteraction::panFollowsMouse()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const double x = chart->bottomAxis()->mapFromPixel(from.x());
    const double y = chart->leftAxis()->mapFromPixel(from.y());
    const Ranges before = ranges(*chart);
    const QRect plot = chart->plotRect();

    drag(*chart, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), from, to);
    const Ranges after = ranges(*chart);
    // The ranges moved by the dragged pixels, keeping their width.
    const double perPixelX = (before.x1 - before.x0) / (plot.width() - 1);
    const double perPixelY = (before.y1 - before.y0) / (plot.height() - 1);
    QVERIFY(std::abs((before.x0 - after.x0) - (to.x() - from.x()) * perPixelX) < 1e-9);
    QVERIFY(std::abs((after.y0 - before.y0) - (to.y() - from.y()) * perPixelY) < 1e-9);
    QVERIFY(std::abs((after.x1 - after.x0) - (before.x1 - before.x0)) < 1e-12);
    // The data point under the press is under the release.
    QVERIFY(std::abs(chart->bottomAxis()->mapToPixel(x) - to.x()) < 1e-6);
    QVERIFY(std::abs(chart->leftAxis()->mapToPixel(y) - to.y()) < 1e-6);
}

void TestChartInteraction::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("dx"); // of the x range, in its widths
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("scale");

    QTest::newRow("Left") << int(Qt::Key_Left) << -0.1 << 0.0 << 1.0;
    QTest::newRow("Right") << int(Qt::Key_Right) << 0.1 << 0.0 << 1.0;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0.0 << 0.1 << 1.0;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0.0 << -0.1 << 1.0;
    QTest::newRow("+") << int(Qt::Key_Plus) << 0.0 << 0.0 << 0.8;
    QTest::newRow("=") << int(Qt::Key_Equal) << 0.0 << 0.0 << 0.8;
    QTest::newRow("-") << int(Qt::Key_Minus) << 0.0 << 0.0 << 1.25;
}

void TestChartInteraction::keys()
{
    QFETCH(int, key);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, scale);
    chart->setFocus(Qt::TabFocusReason);
    const Ranges before = ranges(*chart);
    const double cx = (before.x0 + before.x1) / 2;
    const double cy = (before.y0 + before.y1) / 2;
    const double w = before.x1 - before.x0;
    const double h = before.y1 - before.y0;

    QTest::keyClick(chart.get(), Qt::Key(key));
    const Ranges after = ranges(*chart);
    QVERIFY(std::abs((after.x1 - after.x0) - w * scale) < 1e-9 * w);
    QVERIFY(std::abs((after.y1 - after.y0) - h * scale) < 1e-9 * h);
    QVERIFY(std::abs((after.x0 + after.x1) / 2 - (cx + dx * w)) < 1e-9 * w);
    QVERIFY(std::abs((after.y0 + after.y1) / 2 - (cy + dy * h)) < 1e-9 * h);
}

void TestChartInteraction::readout_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QString>("text");

    const QString minus(QChar(0x2212));
    QTest::newRow("0.87 reads as 0.87") << 0.87 << 0.1 + 0.2 << QPoint(0, 0)
                                        << QStringLiteral("P\nX = 0.87\nY = 0.30000000000000004");
    QTest::newRow("negative, three pixels off")
        << -2.5 << -1e-5 << QPoint(3, -2)
        << QStringLiteral("P\nX = %1%2\nY = %1%3")
               .arg(minus, QStringLiteral("2.5"),
                    QStringLiteral("1e") + minus + QStringLiteral("05"));
    QTest::newRow("integers") << 3.0 << 1.0 << QPoint(-2, 2) << QStringLiteral("P\nX = 3\nY = 1");
}

void TestChartInteraction::readout()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QPoint, offset);
    QFETCH(QString, text);
    // A few spread points, so only the hovered one is near.
    series->clear();
    series->setTitle(QStringLiteral("P"));
    for (const auto &[px, py] :
         {std::pair {-4.0, 2.0}, std::pair {-2.5, -1e-5}, std::pair {0.87, 0.1 + 0.2},
          std::pair {3.0, 1.0}, std::pair {5.0, -2.0}})
        series->addXY(px, py);

    const QImage unmarked = chart->grab().toImage();
    const QPoint at = pixelOf(*chart, x, y) + offset;
    QTest::mouseMove(chart.get(), at);
    const std::optional<ChartInteraction::Hit> hit = chart->interaction()->markedPoint();
    QVERIFY(hit);
    QCOMPARE(hit->x, x);
    QCOMPARE(hit->y, y);
    QCOMPARE(ChartInteraction::readoutText(*hit), text);
    QTRY_COMPARE(QToolTip::text(), text);
    QVERIFY(chart->grab().toImage() != unmarked); // the point is marked

    // Away from every point the readout and the mark go.
    QTest::mouseMove(chart.get(), pixelOf(*chart, -3.2, 1.5));
    QVERIFY(!chart->interaction()->markedPoint());
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(chart->grab().toImage(), unmarked);
}

void TestChartInteraction::readoutAwayFromPoints()
{
    // Between two points of the curve, more than the radius from both, and
    // outside the plot: nothing.
    const QRect plot = chart->plotRect();
    QVERIFY(!chart->interaction()->hitAt(QPointF(plot.left() - 3, plot.center().y())));
    QVERIFY(!chart->interaction()->hitAt(QPointF(plot.center().x(), plot.top() + 2)));
    // On the point at 0 (the 23rd), exactly it.
    const std::optional<ChartInteraction::Hit> hit
        = chart->interaction()->hitAt(QPointF(pixelOf(*chart, 0, 0)));
    QVERIFY(hit);
    QCOMPARE(hit->series.data(), series);
    QCOMPARE(hit->index, 22);
    QVERIFY(hit->x == 0.0 && hit->y == 0.0);
}

void TestChartInteraction::clearingReturnsToAutomatic()
{
    const Ranges first = ranges(*chart);
    const QImage picture = chart->grab().toImage();
    wheel(*chart, QPoint(200, 100), 480);
    QVERIFY(!chart->bottomAxis()->automatic());
    series->clear();
    QVERIFY(chart->bottomAxis()->automatic());
    QVERIFY(chart->leftAxis()->automatic());
    for (int i = -22; i <= 22; ++i)
        series->addXY(i * 0.29, std::sin(i * 0.29));
    QCOMPARE(ranges(*chart).x0, first.x0);
    QCOMPARE(ranges(*chart).y1, first.y1);
    QCOMPARE(chart->grab().toImage(), picture);

    // A series the chart no longer draws leaves its view alone.
    wheel(*chart, QPoint(200, 100), 480);
    series->setParentChart(nullptr);
    series->clear();
    QVERIFY(!chart->bottomAxis()->automatic());
}

void TestChartInteraction::zoomIsBounded_data()
{
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("y0");
    QTest::addColumn<double>("y1");

    constexpr double big = std::numeric_limits<double>::max();
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    QTest::newRow("everyday") << -6.38 << 6.38 << -1.0 << 1.0;
    QTest::newRow("near the largest doubles") << -big << big << -1e308 << 1e308;
    QTest::newRow("denormals") << tiny << 40 * tiny << -tiny << 7 * tiny;
    QTest::newRow("far from zero") << 1e15 << 1e15 + 4 << 3.0 << 3.0;
    QTest::newRow("near 1e-300") << -1e-300 << 1e-300 << 2e-300 << 5e-300;
}

void TestChartInteraction::zoomIsBounded()
{
    QFETCH(double, x0);
    QFETCH(double, x1);
    QFETCH(double, y0);
    QFETCH(double, y1);
    series->clear();
    series->addXY(x0, y0);
    series->addXY(x1, y1);
    series->addXY(x1, y0);

    const QPoint centre = chart->plotRect().center();
    const auto checkAxes = [&](const char *step) {
        for (TChartAxis *axis : {chart->bottomAxis(), chart->leftAxis()}) {
            const double lo = axis->minimum();
            const double hi = axis->maximum();
            QVERIFY2(std::isfinite(lo) && std::isfinite(hi) && lo < hi, step);
            for (const QString &label : axis->labelTexts()) {
                QVERIFY2(!label.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                             && !label.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                         qPrintable(label));
            }
        }
        // Bottom labels never overlap, centred on their ticks.
        const QFontMetrics fm = chart->fontMetrics();
        const QList<double> values = chart->bottomAxis()->labelValues();
        const QStringList texts = chart->bottomAxis()->labelTexts();
        for (qsizetype i = 1; i < values.size(); ++i) {
            const double gap = chart->bottomAxis()->mapToPixel(values[i])
                - chart->bottomAxis()->mapToPixel(values[i - 1]);
            QVERIFY2(gap >= (fm.horizontalAdvance(texts[i]) + fm.horizontalAdvance(texts[i - 1]))
                             / 2.0,
                     step);
        }
        chart->grab(); // and it paints
    };

    // Deep in: the range stops at a few ulps of the data.
    for (int i = 0; i < 400; ++i)
        wheel(*chart, centre, 1200);
    checkAxes("zoomed in");
    const double lo = chart->bottomAxis()->minimum();
    const double hi = chart->bottomAxis()->maximum();
    // A few ulps of the larger end, whatever its magnitude, down to the
    // subnormals.
    const double magnitude = std::max(std::abs(lo), std::abs(hi));
    const double ulp = std::nextafter(magnitude, 2 * magnitude + 1) - magnitude;
    QVERIFY2(hi - lo >= 8 * ulp && hi - lo <= 64 * ulp,
             qPrintable(QStringLiteral("%1 ulps").arg((hi - lo) / ulp)));
    drag(*chart, Qt::MiddleButton, {}, centre, centre + QPoint(40, 30));
    checkAxes("panned deep in");
    drag(*chart, Qt::LeftButton, {}, centre, centre + QPoint(5, 5));
    checkAxes("box deep in");

    // Far out: it stops at the largest doubles.
    for (int i = 0; i < 400; ++i)
        wheel(*chart, centre + QPoint(30, -20), -1200);
    checkAxes("zoomed out");
    for (int i = 0; i < 50; ++i)
        drag(*chart, Qt::MiddleButton, {}, centre, centre + QPoint(150, 100));
    checkAxes("panned far out");
}

// Each zoom, pan and reset is one step of the view's history, a drag of
// the view one step however many moves it takes, from the view the chart
// showed before; going back gives those views again.
void TestChartInteraction::stepsAreRemembered()
{
    const ViewHistory &history = InteractionAccess::history(*chart->interaction());
    QCOMPARE(history.size(), std::size_t(0));
    const Ranges automatic = ranges(*chart);

    drag(*chart, Qt::LeftButton, {}, QPoint(120, 80), QPoint(220, 160));
    const Ranges boxed = ranges(*chart);
    wheel(*chart, QPoint(200, 150), 120);
    const Ranges wheeled = ranges(*chart);
    drag(*chart, Qt::MiddleButton, {}, QPoint(150, 100), QPoint(230, 160));
    const Ranges panned = ranges(*chart);
    QTest::keyClick(chart.get(), Qt::Key_Home);
    // The start, the box, the wheel, the drag and the reset.
    QCOMPARE(history.size(), std::size_t(5));

    ViewHistory steps = history;
    const auto shows = [](const std::optional<ViewStep> &step, const Ranges &r) {
        return step && step->x && step->y && step->x->min == r.x0 && step->x->max == r.x1
            && step->y->min == r.y0 && step->y->max == r.y1;
    };
    QCOMPARE(steps.current(), std::optional<ViewStep>(ViewStep {}));
    QVERIFY(shows(steps.back(), panned));
    QVERIFY(shows(steps.back(), wheeled));
    QVERIFY(shows(steps.back(), boxed));
    QCOMPARE(steps.back(), std::optional<ViewStep>(ViewStep {}));
    QVERIFY(!steps.back());
    QCOMPARE(ranges(*chart).x0, automatic.x0);

    // A drag that leaves the view where it was is no step.
    drag(*chart, Qt::MiddleButton, {}, QPoint(150, 100), QPoint(150, 100));
    QCOMPARE(history.size(), std::size_t(5));
}

void TestChartInteraction::focusFrameOnlyFromKeyboard()
{
    QWidget window;
    auto *other = new TChart(&window);
    chart->setParent(&window);
    chart->move(0, 0);
    other->setGeometry(0, 310, 100, 100);
    window.resize(420, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus(Qt::OtherFocusReason);
    const QImage plain = chart->grab().toImage();

    chart->setFocus(Qt::MouseFocusReason);
    QVERIFY(!chart->interaction()->focusFrameShown());
    QCOMPARE(chart->grab().toImage(), plain);

    other->setFocus(Qt::OtherFocusReason);
    chart->setFocus(Qt::TabFocusReason);
    QVERIFY(chart->interaction()->focusFrameShown());
    QVERIFY(chart->grab().toImage() != plain);

    other->setFocus(Qt::BacktabFocusReason);
    QVERIFY(!chart->interaction()->focusFrameShown());
    QCOMPARE(chart->grab().toImage(), plain);
    chart->setParent(nullptr);
}

void TestChartInteraction::contextMenu_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("right click") << QStringLiteral("mouse");
    QTest::newRow("Menu key") << QStringLiteral("menu");
    QTest::newRow("Shift+F10") << QStringLiteral("shift-f10");
}

void TestChartInteraction::contextMenu()
{
    QFETCH(QString, how);
    const QPoint at(140, 110);
    chart->setFocus(Qt::TabFocusReason);
    // Zoomed first, so the menu's first item has something to reset.
    wheel(*chart, at, 240);
    QVERIFY(!chart->bottomAxis()->automatic());
    if (how == QLatin1String("mouse")) {
        // What the window system turns a right click into.
        QTest::mouseClick(chart.get(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
        QApplication::sendEvent(chart.get(), &event);
    } else if (how == QLatin1String("menu"))
        QTest::keyClick(chart.get(), Qt::Key_Menu);
    else
        QTest::keyClick(chart.get(), Qt::Key_F10, Qt::ShiftModifier);

    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = chart->interaction()->contextMenu()));
    QStringList captions;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            captions << action->text();
    }
    QCOMPARE(captions,
             (QStringList {QStringLiteral("Reset zoom"), QStringLiteral("Step back"),
                           QStringLiteral("Step forward"), QStringLiteral("Copy image"),
                           QStringLiteral("Save image…"), QStringLiteral("Copy data"),
                           QStringLiteral("Save data…"), QStringLiteral("Print…")}));
    const QPoint expected = how == QLatin1String("mouse")
        ? chart->mapToGlobal(at)
        : chart->mapToGlobal(QRectF(chart->plotRect()).center().toPoint());
    QCOMPARE(menu->pos(), expected);

    // The keyboard reaches every item: Down then Return runs the first.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(chart->bottomAxis()->automatic());
}

void TestChartInteraction::accessibility()
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chart.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Chart);
    chart->setTitleText({QStringLiteral("Waves")});
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Waves"));
    // A caption label inside the chart names it before the title, and a
    // name of its own before both.
    auto *caption = new QLabel(QStringLiteral("sin(x)"), chart.get());
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("sin(x)"));
    chart->setAccessibleName(QStringLiteral("Sine chart"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Sine chart"));
    chart->setAccessibleName(QString());
    delete caption;
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Waves"));

    const QString minus(QChar(0x2212));
    const QString full = QStringLiteral("Sin(x): 45 points, x %1 … %2, y %3 … %4")
                             .arg(minus + QStringLiteral("6.38"), QStringLiteral("6.38"),
                                  minus + QStringLiteral("0.9974"), QStringLiteral("0.9974"));
    QCOMPARE(accessible->text(QAccessible::Description), full);

    // The ranges shown follow the view.
    chart->bottomAxis()->setRange(0, 2);
    chart->leftAxis()->setRange(-0.5, 0.5);
    // x from 0 to 1.74 in steps of 0.29 is in view, and of those only sin 0
    // and sin 0.29 = 0.286 within ±0.5.
    QCOMPARE(accessible->text(QAccessible::Description),
             QStringLiteral("Sin(x): 2 of 45 points in view, x 0 … 2, y %1 … 0.5")
                 .arg(minus + QStringLiteral("0.5")));
    chart->bottomAxis()->setRange(100, 200);
    QCOMPARE(accessible->text(QAccessible::Description),
             QStringLiteral("Sin(x): 45 points, none in view"));

    auto *empty = new TFastLineSeries(chart.get());
    empty->setObjectName(QStringLiteral("Series2"));
    empty->setParentChart(chart.get());
    QCOMPARE(accessible->text(QAccessible::Description),
             QStringLiteral("Sin(x): 45 points, none in view; Series2: no points"));
}

void TestChartInteraction::describesPointsInView_data()
{
    // 1000 points at x = 0 … 999 and y = x mod 10, zoomed to x 100.5 … 300.5:
    // the points x = 101 … 300, 20 of each y.
    QTest::addColumn<double>("yLow");
    QTest::addColumn<double>("yHigh");
    QTest::addColumn<int>("gap"); // the point whose y is NaN, or -1
    QTest::addColumn<bool>("backwards"); // added from the last, in no order
    QTest::addColumn<double>("xMultiplier");
    QTest::addColumn<int>("expected");

    QTest::newRow("all y") << -1.0 << 10.0 << -1 << false << 1.0 << 200;
    QTest::newRow("y 3 to 6") << 2.5 << 6.5 << -1 << false << 1.0 << 80;
    QTest::newRow("y 3 to 6, a gap outside") << 2.5 << 6.5 << 150 << false << 1.0 << 80;
    QTest::newRow("y 3 to 6, a gap inside") << 2.5 << 6.5 << 153 << false << 1.0 << 79;
    QTest::newRow("all y, a gap") << -1.0 << 10.0 << 150 << false << 1.0 << 199;
    QTest::newRow("y 9 and over, at the ends") << 9.0 << 10.0 << -1 << false << 1.0 << 20;
    QTest::newRow("no order") << 2.5 << 6.5 << 153 << true << 1.0 << 79;
    QTest::newRow("x drawn mirrored") << 2.5 << 6.5 << 153 << false << -1.0 << 79;
    QTest::newRow("none in y") << 8.25 << 8.75 << -1 << false << 1.0 << 0;
}

void TestChartInteraction::describesPointsInView()
{
    QFETCH(double, yLow);
    QFETCH(double, yHigh);
    QFETCH(int, gap);
    QFETCH(bool, backwards);
    QFETCH(double, xMultiplier);
    QFETCH(int, expected);
    series->clear();
    series->setTitle(QStringLiteral("S"));
    if (backwards)
        series->xValues()->setOrder(TChartValueList::loNone);
    series->xValues()->setMultiplier(xMultiplier);
    for (int k = 0; k < 1000; ++k) {
        const int i = backwards ? 999 - k : k;
        series->addXY(i, i == gap ? std::numeric_limits<double>::quiet_NaN() : i % 10);
    }
    QCOMPARE(series->count(), 1000);
    if (xMultiplier > 0)
        chart->bottomAxis()->setRange(100.5, 300.5);
    else
        chart->bottomAxis()->setRange(-300.5, -100.5);
    chart->leftAxis()->setRange(yLow, yHigh);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chart.get());
    const QString text = accessible->text(QAccessible::Description);
    QVERIFY2(text.startsWith(QStringLiteral("S: %1 of 1000 points in view, x ").arg(expected)),
             qPrintable(text));
}

void TestChartInteraction::describesLongSeriesInView_data()
{
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<double>("yMultiplier");
    QTest::newRow("whole") << false << 1.0;
    QTest::newRow("with gaps") << true << 1.0;
    QTest::newRow("y drawn mirrored, with gaps") << true << -1.0;
}

void TestChartInteraction::describesLongSeriesInView()
{
    // A slow sine of 200,000 points zoomed to a band whose edges it crosses
    // some 90 times:
    // counted here point by point.
    QFETCH(bool, gaps);
    QFETCH(double, yMultiplier);
    constexpr int kPoints = 200000;
    const double x0 = 10000.5;
    const double x1 = 150000.5;
    const double y0 = -0.3;
    const double y1 = 0.6;
    series->clear();
    series->setTitle(QStringLiteral("S"));
    series->yValues()->setMultiplier(yMultiplier);
    std::vector<double> xs(kPoints);
    std::vector<double> ys(kPoints);
    int expected = 0;
    for (int i = 0; i < kPoints; ++i) {
        xs[std::size_t(i)] = i;
        // A gap every 7919 points, some in the band and some outside it.
        const bool gap = gaps && i % 7919 == 3;
        const double y = gap ? std::numeric_limits<double>::quiet_NaN() : std::sin(i * 0.001) * 1.1;
        ys[std::size_t(i)] = y;
        const double shown = y * yMultiplier;
        if (i >= x0 && i <= x1 && !gap && shown >= (yMultiplier > 0 ? y0 : -y1)
            && shown <= (yMultiplier > 0 ? y1 : -y0))
            ++expected;
    }
    // In bulk, which takes finite values only, and the gaps one by one.
    for (std::size_t from = 0; from < xs.size();) {
        std::size_t to = from;
        while (to < xs.size() && std::isfinite(ys[to]))
            ++to;
        QVERIFY(series->addXY(std::span(xs).subspan(from, to - from),
                              std::span(ys).subspan(from, to - from)));
        if (to < xs.size())
            series->addXY(xs[to], ys[to]);
        from = to + 1;
    }
    QCOMPARE(series->count(), kPoints);
    chart->bottomAxis()->setRange(x0, x1);
    if (yMultiplier > 0)
        chart->leftAxis()->setRange(y0, y1);
    else
        chart->leftAxis()->setRange(-y1, -y0);
    QVERIFY(expected > 10000 && expected < 100000);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chart.get());
    const QString text = accessible->text(QAccessible::Description);
    QVERIFY2(text.startsWith(QStringLiteral("S: %1 of 200000 points in view, x ").arg(expected)),
             qPrintable(QStringLiteral("%1: %2").arg(expected).arg(text)));
}

void TestChartInteraction::descriptionOncePerTurn()
{
    QCoreApplication::processEvents();
    QStringList told;
    connect(chart->interaction(), &ChartInteraction::descriptionChanged, this,
            [&told](const QString &text) { told << text; });
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chart.get());

    series->clear();
    for (int i = 0; i < 100; ++i)
        series->addXY(i, i * 0.5);
    QCOMPARE(told.size(), 0); // not per point
    QCoreApplication::processEvents();
    QCOMPARE(told, QStringList {QStringLiteral("Sin(x): 100 points, x 0 … 99, y 0 … 49.5")});
    QCOMPARE(accessible->text(QAccessible::Description), told.last());

    // A view change is one more; a change that leaves the text alone none.
    wheel(*chart, chart->plotRect().center(), 120);
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 2);
    QCOMPARE(accessible->text(QAccessible::Description), told.last());
    chart->setMarginTop(12);
    chart->bottomAxis()->setLabelsSeparation(30);
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 2);
}

// With nobody listening the description is not worked out on every change;
// a listener that comes later still hears the next change, even back to a
// text it heard before the changes it missed.
void TestChartInteraction::descriptionHeardAfterUnheardChanges()
{
    series->clear();
    for (int i = 0; i < 100; ++i)
        series->addXY(i, i * 0.5);
    QStringList told;
    const auto listen = [&] {
        return connect(chart->interaction(), &ChartInteraction::descriptionChanged, this,
                       [&told](const QString &text) { told << text; });
    };
    QMetaObject::Connection heard = listen();
    chart->bottomAxis()->setRange(10, 20);
    QCoreApplication::processEvents();
    const QString first = QStringLiteral("Sin(x): 11 of 100 points in view, x 10 … 20, y ");
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.last().startsWith(first), qPrintable(told.last()));

    disconnect(heard);
    chart->bottomAxis()->setRange(30, 50);
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 1);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chart.get());
    QVERIFY2(accessible->text(QAccessible::Description)
                 .startsWith(QStringLiteral("Sin(x): 21 of 100 points in view, x 30 … 50, y ")),
             qPrintable(accessible->text(QAccessible::Description)));

    heard = listen();
    chart->bottomAxis()->setRange(10, 20);
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 2);
    QVERIFY2(told.last().startsWith(first), qPrintable(told.last()));
    disconnect(heard);
}

// Which way a box is drawn decides what letting go does: down and to the
// right (by at least 3 pixels both ways) it zooms to the box, up and to the
// left it goes back to the data's own ranges; along the other diagonal or
// along one direction only it does nothing, and leaves no step behind.
void TestChartInteraction::reverseDrags_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("down and right") << QPoint(60, 40) << QStringLiteral("zoom");
    QTest::newRow("down and right, 3 px") << QPoint(3, 3) << QStringLiteral("zoom");
    QTest::newRow("down and right, 2 px across") << QPoint(2, 40) << QStringLiteral("nothing");
    QTest::newRow("down and right, 2 px down") << QPoint(40, 2) << QStringLiteral("nothing");
    QTest::newRow("up and left") << QPoint(-60, -40) << QStringLiteral("reset");
    QTest::newRow("up and left, 3 px") << QPoint(-3, -3) << QStringLiteral("reset");
    QTest::newRow("up and left, 2 px across") << QPoint(-2, -40) << QStringLiteral("nothing");
    QTest::newRow("up and left, 2 px up") << QPoint(-40, -2) << QStringLiteral("nothing");
    QTest::newRow("up and right") << QPoint(60, -40) << QStringLiteral("nothing");
    QTest::newRow("down and left") << QPoint(-60, 40) << QStringLiteral("nothing");
    QTest::newRow("left only") << QPoint(-60, 0) << QStringLiteral("nothing");
    QTest::newRow("up only") << QPoint(0, -60) << QStringLiteral("nothing");
    QTest::newRow("right only") << QPoint(60, 0) << QStringLiteral("nothing");
    QTest::newRow("down only") << QPoint(0, 60) << QStringLiteral("nothing");
}

void TestChartInteraction::reverseDrags()
{
    QFETCH(QPoint, delta);
    QFETCH(QString, outcome);
    const Ranges automatic = ranges(*chart);
    // Zoomed first, so that going back and doing nothing differ.
    wheel(*chart, QPoint(190, 140), 240);
    const Ranges zoomed = ranges(*chart);
    const ViewHistory &history = InteractionAccess::history(*chart->interaction());
    const std::size_t steps = history.size();

    const QPoint from(200, 150);
    const QPoint to = from + delta;
    QVERIFY(chart->plotRect().contains(to));
    const Ranges box {chart->bottomAxis()->mapFromPixel(std::min(from.x(), to.x())),
                      chart->bottomAxis()->mapFromPixel(std::max(from.x(), to.x())),
                      chart->leftAxis()->mapFromPixel(std::max(from.y(), to.y())),
                      chart->leftAxis()->mapFromPixel(std::min(from.y(), to.y()))};
    drag(*chart, Qt::LeftButton, {}, from, to);
    if (outcome == QLatin1String("zoom")) {
        COMPARE_RANGES(ranges(*chart), box);
        QCOMPARE(history.size(), steps + 1);
    } else if (outcome == QLatin1String("reset")) {
        QVERIFY(chart->bottomAxis()->automatic() && chart->leftAxis()->automatic());
        COMPARE_RANGES(ranges(*chart), automatic);
        QCOMPARE(history.size(), steps + 1);
    } else {
        QVERIFY(!chart->bottomAxis()->automatic() && !chart->leftAxis()->automatic());
        COMPARE_RANGES(ranges(*chart), zoomed);
        QCOMPARE(history.size(), steps);
    }
}

// Back and forward through the steps with each of their keys and the
// mouse's own buttons: every step gives exactly the view it was.
void TestChartInteraction::historyKeys_data()
{
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");

    QTest::newRow("Alt+arrows") << QStringLiteral("Alt+Left") << QStringLiteral("Alt+Right");
    QTest::newRow("Backspace") << QStringLiteral("Backspace") << QStringLiteral("Shift+Backspace");
    QTest::newRow("the keyboard's own keys") << QStringLiteral("Back") << QStringLiteral("Forward");
    QTest::newRow("the mouse's buttons")
        << QStringLiteral("button:back") << QStringLiteral("button:forward");
}

void TestChartInteraction::historyKeys()
{
    QFETCH(QString, back);
    QFETCH(QString, forward);
    const auto hit = [this](const QString &how) {
        if (how == QLatin1String("button:back"))
            press(*chart, Qt::BackButton, QPoint(5, 5));
        else if (how == QLatin1String("button:forward"))
            press(*chart, Qt::ForwardButton, QPoint(5, 5));
        else
            QTest::keySequence(chart.get(), QKeySequence(how));
    };
    chart->setFocus(Qt::TabFocusReason);
    const Ranges automatic = ranges(*chart);
    drag(*chart, Qt::LeftButton, {}, QPoint(120, 80), QPoint(220, 160));
    const Ranges boxed = ranges(*chart);
    wheel(*chart, QPoint(200, 150), 120);
    const Ranges wheeled = ranges(*chart);

    hit(back);
    COMPARE_RANGES(ranges(*chart), boxed);
    hit(back);
    COMPARE_RANGES(ranges(*chart), automatic);
    QVERIFY(chart->bottomAxis()->automatic() && chart->leftAxis()->automatic());
    hit(back); // nothing before the first step
    COMPARE_RANGES(ranges(*chart), automatic);
    hit(forward);
    COMPARE_RANGES(ranges(*chart), boxed);
    hit(forward);
    COMPARE_RANGES(ranges(*chart), wheeled);
    hit(forward); // nothing after the last
    COMPARE_RANGES(ranges(*chart), wheeled);
    // Stepping is no step of its own.
    QCOMPARE(InteractionAccess::history(*chart->interaction()).size(), std::size_t(3));
}

// The menu's steps are there only when there is a step to take, and take it.
void TestChartInteraction::historyInTheMenu()
{
    const auto entries = [this] {
        chart->interaction()->openContextMenu(chart->mapToGlobal(QPoint(100, 100)));
        QMenu *menu = chart->interaction()->contextMenu();
        QList<QAction *> list;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                list << a;
        }
        return list;
    };
    const auto enabled = [this, &entries] {
        const QList<QAction *> list = entries();
        const QString state
            = QString::number(list[1]->isEnabled()) + QString::number(list[2]->isEnabled());
        chart->interaction()->contextMenu()->close();
        return state;
    };
    QCOMPARE(enabled(), QStringLiteral("00"));
    const Ranges automatic = ranges(*chart);
    wheel(*chart, QPoint(200, 150), 120);
    const Ranges wheeled = ranges(*chart);
    QCOMPARE(enabled(), QStringLiteral("10"));

    entries()[1]->trigger(); // "Step back"
    COMPARE_RANGES(ranges(*chart), automatic);
    QCOMPARE(enabled(), QStringLiteral("01"));
    entries()[2]->trigger(); // "Step forward"
    COMPARE_RANGES(ranges(*chart), wheeled);
    QCOMPARE(enabled(), QStringLiteral("10"));
    // The keys are shown beside them.
    const QList<QAction *> list = entries();
    QCOMPARE(list[0]->shortcut(), QKeySequence(Qt::Key_Home));
    QCOMPARE(list[1]->shortcut(), QKeySequence(QStringLiteral("Alt+Left")));
    QCOMPARE(list[2]->shortcut(), QKeySequence(QStringLiteral("Alt+Right")));
    chart->interaction()->contextMenu()->close();
}

// A view set by the program between steps counts as a step: one back from
// it gives the user's last view, not the one before.
void TestChartInteraction::historyAfterOtherChanges()
{
    chart->setFocus(Qt::TabFocusReason);
    wheel(*chart, QPoint(200, 150), 120);
    const Ranges wheeled = ranges(*chart);
    chart->bottomAxis()->setRange(1, 2);
    QVERIFY(chart->interaction()->canGoBack());
    QVERIFY(!chart->interaction()->canGoForward());
    const Ranges set = ranges(*chart);
    QTest::keyClick(chart.get(), Qt::Key_Left, Qt::AltModifier);
    COMPARE_RANGES(ranges(*chart), wheeled);
    QTest::keyClick(chart.get(), Qt::Key_Right, Qt::AltModifier);
    COMPARE_RANGES(ranges(*chart), set);
}

// Each gesture works only while its kind of interaction is on: the wheel,
// the box, + and - and the double click with zoom; the drags of the view and
// the arrows with pan; Home and the steps back with either.
void TestChartInteraction::gesturesFollowSettings_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<bool>("pan");
    QTest::addColumn<QString>("outcome"); // what the view shows after it

    for (const bool zoom : {true, false}) {
        for (const bool pan : {true, false}) {
            const QByteArray on
                = QByteArray(zoom ? " zoom" : " no zoom") + QByteArray(pan ? ", pan" : ", no pan");
            const auto row = [&](const char *gesture, const char *outcome) {
                QTest::newRow(QByteArray(gesture + on).constData())
                    << QString::fromLatin1(gesture) << zoom << pan << QString::fromLatin1(outcome);
            };
            const bool either = zoom || pan;
            row("Home", either ? "reset" : "stays");
            row("Alt+Left", either ? "back" : "stays");
            row("Left", pan ? "moves" : "stays");
            row("+", zoom ? "moves" : "stays");
            row("wheel", zoom ? "moves" : "stays");
            row("box", zoom ? "moves" : "stays");
            row("double click", zoom ? "reset" : "stays");
            row("middle drag", pan ? "moves" : "stays");
            row("axis drag", pan ? "moves" : "stays");
            row("axis wheel", zoom ? "moves" : "stays");
        }
    }
}

void TestChartInteraction::gesturesFollowSettings()
{
    QFETCH(QString, gesture);
    QFETCH(bool, zoom);
    QFETCH(bool, pan);
    QFETCH(QString, outcome);
    chart->setFocus(Qt::TabFocusReason);
    // Two steps through the functions, which work whatever the settings.
    const Ranges automatic = ranges(*chart);
    chart->interaction()->zoomBy(0.5, QPointF(chart->plotRect().center()));
    const Ranges first = ranges(*chart);
    chart->interaction()->panBy(QPointF(20, 10));
    const Ranges second = ranges(*chart);
    chart->interaction()->setZoomEnabled(zoom);
    chart->interaction()->setPanEnabled(pan);

    const QRect plot = chart->plotRect();
    const QPoint centre = plot.center();
    const QPoint belowPlot(centre.x(), plot.bottom() + 8);
    if (gesture == QLatin1String("wheel"))
        wheel(*chart, centre, 120);
    else if (gesture == QLatin1String("axis wheel"))
        wheel(*chart, belowPlot, 120);
    else if (gesture == QLatin1String("box"))
        drag(*chart, Qt::LeftButton, {}, centre, centre + QPoint(40, 30));
    else if (gesture == QLatin1String("double click"))
        QTest::mouseDClick(chart.get(), Qt::LeftButton, {}, centre);
    else if (gesture == QLatin1String("middle drag"))
        drag(*chart, Qt::MiddleButton, {}, centre, centre + QPoint(40, 30));
    else if (gesture == QLatin1String("axis drag"))
        drag(*chart, Qt::LeftButton, {}, belowPlot, belowPlot + QPoint(40, 0));
    else
        QTest::keySequence(chart.get(), QKeySequence(gesture));

    const Ranges now = ranges(*chart);
    if (outcome == QLatin1String("reset")) {
        QVERIFY(chart->bottomAxis()->automatic() && chart->leftAxis()->automatic());
        COMPARE_RANGES(now, automatic);
    } else if (outcome == QLatin1String("back")) {
        COMPARE_RANGES(now, first);
    } else if (outcome == QLatin1String("stays")) {
        COMPARE_RANGES(now, second);
    } else {
        QVERIFY2(!same(now, second) && !same(now, first) && !same(now, automatic),
                 describe(now).constData());
    }
}

// A plot of 257 x 129 pixels showing x 0 … 256 and y 0 … 128: one value a
// pixel, so that points lie exactly on whole pixels around the pointer and
// their distances are whole.
void TestChartInteraction::readoutNearestOfSeveral_data()
{
    QTest::addColumn<QList<Offset>>("points");
    QTest::addColumn<int>("nearest"); // into points; -1 for none

    QTest::newRow("the nearer of two in one series")
        << QList<Offset> {{0, {4, 0}}, {0, {1, 0}}, {1, {0, 3}}, {1, {2, 2}}} << 1;
    QTest::newRow("in the second series")
        << QList<Offset> {{0, {1, 2}}, {0, {3, 0}}, {1, {0, 1}}, {1, {4, 0}}} << 2;
    QTest::newRow("in the first, a farther one in the second")
        << QList<Offset> {{0, {1, 0}}, {1, {-2, 0}}} << 0;
    QTest::newRow("three near, the middle one nearest")
        << QList<Offset> {{0, {-3, 0}}, {0, {0, 1}}, {0, {3, 0}}} << 1;
    QTest::newRow("equally near in two series: the later series")
        << QList<Offset> {{0, {1, 1}}, {1, {-1, -1}}} << 1;
    QTest::newRow("equally near in one series: the later point")
        << QList<Offset> {{0, {-2, 0}}, {0, {2, 0}}} << 1;
    QTest::newRow("on the radius") << QList<Offset> {{0, {3, 4}}, {1, {0, 6}}} << 0;
    QTest::newRow("past the radius") << QList<Offset> {{0, {6, 0}}, {1, {4, 4}}} << -1;
}

void TestChartInteraction::readoutNearestOfSeveral()
{
    QFETCH(QList<Offset>, points);
    QFETCH(int, nearest);
    series->clear(); // before the ranges: a refilled series shows all of itself
    chart->bottomAxis()->setRange(0, 256);
    chart->leftAxis()->setRange(0, 128);
    // Size the plot to 257 x 129 pixels; the top margin is a share of the
    // height, so it takes a few tries.
    for (int i = 0; i < 8 && chart->plotRect().size() != QSize(257, 129); ++i)
        chart->resize(chart->size() + QSize(257, 129) - chart->plotRect().size());
    QCOMPARE(chart->plotRect().size(), QSize(257, 129));
    auto *other = new TFastLineSeries(chart.get());
    other->setSeriesColor(Qt::blue);
    other->setParentChart(chart.get());
    const QRect plot = chart->plotRect();
    const QPoint pointer = plot.topLeft() + QPoint(100, 60);
    const auto valuesOf = [&](QPoint pixels) {
        const QPoint at = pointer + pixels;
        // The area runs through the pixel centres, half a pixel inside.
        return std::pair {at.x() - plot.left() - 0.5, plot.bottom() - at.y() + 0.5};
    };
    for (const Offset &p : points) {
        const auto [x, y] = valuesOf(p.pixels);
        (p.series == 0 ? series : other)->addXY(x, y);
    }
    // The values lie exactly on the pixels they name.
    const auto [px, py] = valuesOf(QPoint(3, -2));
    QVERIFY(chart->bottomAxis()->mapToPixel(px) == pointer.x() + 3);
    QVERIFY(chart->leftAxis()->mapToPixel(py) == pointer.y() - 2);

    // From elsewhere: a move onto the place of the last one is not sent.
    QTest::mouseMove(chart.get(), QPoint(1, 1));
    QTest::mouseMove(chart.get(), pointer);
    const std::optional<ChartInteraction::Hit> hit = chart->interaction()->markedPoint();
    QCOMPARE(bool(hit), nearest >= 0);
    if (!hit)
        return;
    const Offset &expected = points[nearest];
    const auto [x, y] = valuesOf(expected.pixels);
    QCOMPARE(hit->series.data(), expected.series == 0 ? series : other);
    QVERIFY(hit->x == x && hit->y == y);
}

// Over an axis' labels the wheel zooms that axis alone, about the value
// under the cursor, a drag along it pans it alone, and a double click gives
// it back its automatic range; the other axis stays as it was, automatic
// included.
void TestChartInteraction::oneAxis_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("bottom"); // else the left axis

    for (const char *gesture : {"wheel", "drag", "middle drag", "double click"}) {
        QTest::newRow(QByteArray(QByteArray(gesture) + ", bottom").constData())
            << QString::fromLatin1(gesture) << true;
        QTest::newRow(QByteArray(QByteArray(gesture) + ", left").constData())
            << QString::fromLatin1(gesture) << false;
    }
}

void TestChartInteraction::oneAxis()
{
    QFETCH(QString, gesture);
    QFETCH(bool, bottom);
    const QRect plot = chart->plotRect();
    // On a label of each axis, off the plot.
    const QPoint at = bottom ? QPoint(plot.left() + 130, plot.bottom() + 10)
                             : QPoint(plot.left() - 12, plot.top() + 70);
    TChartAxis *moved = bottom ? chart->bottomAxis() : chart->leftAxis();
    TChartAxis *kept = bottom ? chart->leftAxis() : chart->bottomAxis();
    const double keptMin = kept->minimum();
    const double keptMax = kept->maximum();
    const double lo = moved->minimum();
    const double hi = moved->maximum();
    const int along = bottom ? at.x() : at.y();
    const double under = moved->mapFromPixel(along);

    if (gesture == QLatin1String("double click")) {
        wheel(*chart, at, 240);
        QVERIFY(!moved->automatic());
        // The other axis zoomed too, so that its range has something to keep.
        wheel(*chart,
              bottom ? QPoint(plot.left() - 12, plot.top() + 70)
                     : QPoint(plot.left() + 130, plot.bottom() + 10),
              120);
        const double zoomedMin = kept->minimum();
        const double zoomedMax = kept->maximum();
        QTest::mouseDClick(chart.get(), Qt::LeftButton, {}, at);
        QVERIFY(moved->automatic());
        QCOMPARE(moved->minimum(), lo);
        QCOMPARE(moved->maximum(), hi);
        QVERIFY(!kept->automatic());
        QVERIFY(kept->minimum() == zoomedMin && kept->maximum() == zoomedMax);
        return;
    }
    if (gesture == QLatin1String("wheel")) {
        wheel(*chart, at, 120);
        QVERIFY(std::abs((moved->maximum() - moved->minimum()) / (hi - lo) - 0.8) < 1e-12);
        QVERIFY(std::abs(moved->mapToPixel(under) - along) < 1e-6);
    } else {
        const QPoint by = bottom ? QPoint(-40, 7) : QPoint(5, 30);
        drag(*chart, gesture == QLatin1String("drag") ? Qt::LeftButton : Qt::MiddleButton, {}, at,
             at + by);
        // The value under the press is under the release, along the axis.
        QVERIFY(std::abs(moved->mapToPixel(under) - (bottom ? at.x() + by.x() : at.y() + by.y()))
                < 1e-6);
        QVERIFY(std::abs((moved->maximum() - moved->minimum()) - (hi - lo)) < 1e-12 * (hi - lo));
    }
    QVERIFY(!moved->automatic());
    QVERIFY(kept->automatic());
    QVERIFY(kept->minimum() == keptMin && kept->maximum() == keptMax);
    QCOMPARE(InteractionAccess::history(*chart->interaction()).size(), std::size_t(2));
}

// In 3-D the back wall's band above the plot, and the one at its right,
// show the grid: a press there starts a box, from the plot's nearest edge,
// and the wheel there zooms.
void TestChartInteraction::backWallBandStartsABox_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("above the plot") << QStringLiteral("above");
    QTest::newRow("at the right of the plot") << QStringLiteral("right");
    QTest::newRow("wheel above the plot") << QStringLiteral("wheel");
}

void TestChartInteraction::backWallBandStartsABox()
{
    QFETCH(QString, where);
    chart->setView3D(true);
    const QRect plot = chart->plotRect();
    const QRect back = chart->backWallRect();
    QVERIFY(chart->depth3D() >= 10);
    QVERIFY(back.top() < plot.top() - 5 && back.right() > plot.right() + 5);
    if (where == QLatin1String("wheel")) {
        const double x0 = chart->bottomAxis()->minimum();
        wheel(*chart, QPoint(plot.center().x(), back.top() + 3), 120);
        QVERIFY(chart->bottomAxis()->minimum() != x0);
        return;
    }
    const bool above = where == QLatin1String("above");
    const QPoint from = above ? QPoint(plot.left() + 40, back.top() + 3)
                              : QPoint(plot.right() + 4, plot.top() + 20);
    const QPoint to = above ? QPoint(plot.left() + 120, plot.top() + 60)
                            : QPoint(plot.right() - 80, plot.top() + 90);
    // Drawn down and to the right from the edge above, or from the right
    // edge up and to the left: a zoom, or a reset.
    const QPoint start(std::min(from.x(), plot.right()), std::max(from.y(), plot.top()));
    const Ranges box {
        chart->bottomAxis()->mapFromPixel(start.x()), chart->bottomAxis()->mapFromPixel(to.x()),
        chart->leftAxis()->mapFromPixel(to.y()), chart->leftAxis()->mapFromPixel(start.y())};
    if (above) {
        drag(*chart, Qt::LeftButton, {}, from, to);
        COMPARE_RANGES(ranges(*chart), box);
    } else {
        wheel(*chart, plot.center(), 120);
        drag(*chart, Qt::LeftButton, {}, from, QPoint(plot.right() - 80, plot.top() + 4));
        QVERIFY(chart->bottomAxis()->automatic());
    }
}

// A box without a width or a height, or one reaching past the plot, is
// refused: no change of the view, no step.
void TestChartInteraction::refusedBoxes_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<bool>("taken");

    QTest::newRow("inside") << QRectF(100, 80, 60, 40) << true;
    QTest::newRow("the whole plot") << QRectF() << true; // see below
    QTest::newRow("empty") << QRectF(100, 80, 0, 0) << false;
    QTest::newRow("no width") << QRectF(100, 80, 0, 40) << false;
    QTest::newRow("no height") << QRectF(100, 80, 60, 0) << false;
    QTest::newRow("a null rectangle") << QRectF() << false;
    QTest::newRow("outside the widget") << QRectF(500, 400, 60, 40) << false;
    QTest::newRow("in the widget, outside the plot") << QRectF(2, 2, 10, 10) << false;
    QTest::newRow("reaching past the plot") << QRectF(300, 200, 400, 300) << false;
    QTest::newRow("negative size outside") << QRectF(-10, -10, -50, -50) << false;
}

void TestChartInteraction::refusedBoxes()
{
    QFETCH(QRectF, box);
    QFETCH(bool, taken);
    if (QByteArray(QTest::currentDataTag()) == "the whole plot")
        box = QRectF(chart->plotRect());
    const Ranges before = ranges(*chart);
    const ViewHistory &history = InteractionAccess::history(*chart->interaction());
    chart->interaction()->zoomToBox(box);
    QCOMPARE(!same(ranges(*chart), before), taken);
    QCOMPARE(chart->bottomAxis()->automatic(), !taken);
    QCOMPARE(history.size(), taken ? std::size_t(2) : std::size_t(0));
}

// Data near 1e-300 and among the subnormals: the automatic axes fit it, and
// the wheel, aimed at a sample, zooms in to a few ulps of it.
void TestChartInteraction::tinyMagnitudes_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1e-300") << 1e-300;
    QTest::newRow("subnormal") << 1e-315;
}

void TestChartInteraction::tinyMagnitudes()
{
    QFETCH(double, scale);
    series->clear();
    double lo = 0;
    double hi = 0;
    for (int i = -22; i <= 22; ++i) {
        const double y = scale * std::sin(i * 0.29);
        series->addXY(i * 0.29, y);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    QCOMPARE(chart->leftAxis()->minimum(), lo);
    QCOMPARE(chart->leftAxis()->maximum(), hi);
    QVERIFY(chart->leftAxis()->labelValues().size() >= 3);

    const double y = series->yValue(25);
    const double ulp = std::nextafter(std::abs(y), 1.0) - std::abs(y);
    for (int i = 0; i < 300; ++i) {
        const QPoint at = pixelOf(*chart, series->xValue(25), y);
        wheel(*chart, intoPlotOf(*chart, at), 600);
    }
    const double span = chart->leftAxis()->maximum() - chart->leftAxis()->minimum();
    QVERIFY2(span <= 64 * ulp, qPrintable(QStringLiteral("%1 ulps").arg(span / ulp)));
    QVERIFY(chart->leftAxis()->minimum() <= y && y <= chart->leftAxis()->maximum());
    chart->grab(); // and it paints
}

// Tiny data draws the curve the same points draw at unit scale. The scales
// are powers of two, so dividing by them is exact: the reference holds the
// very values the tiny series holds (rounded, among the subnormals, to the
// few bits they keep), only at a magnitude where nothing was ever in doubt.
// The left labels differ, so the reference chart is sized to a plot of the
// same size, and what is compared is the curve: in each column of the plot,
// the first and last row of its red-tinted pixels.
void TestChartInteraction::tinyDataDrawnAsAtUnitScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("2^-1000, near 1e-301") << 0x1p-1000;
    QTest::newRow("2^-1040, subnormal") << 0x1p-1040;
    QTest::newRow("2^-1068, six bits left") << 0x1p-1068;
}

void TestChartInteraction::tinyDataDrawnAsAtUnitScale()
{
    QFETCH(double, scale);
    const auto filled = [](TChart &c, double factor, double divisor) {
        c.resize(400, 300);
        c.setView3D(false);
        auto *s = new TFastLineSeries(&c);
        s->setTitle(QStringLiteral("Sin(x)"));
        s->setSeriesColor(Qt::red);
        s->setParentChart(&c);
        for (int i = -22; i <= 22; ++i)
            s->addXY(i * 0.29, factor * std::sin(i * 0.29) / divisor);
    };
    TChart tiny;
    filled(tiny, scale, 1);
    TChart reference;
    filled(reference, scale, scale);
    const QSize size = tiny.plotRect().size();
    for (int i = 0; i < 8 && reference.plotRect().size() != size; ++i)
        reference.resize(reference.size() + size - reference.plotRect().size());
    QCOMPARE(reference.plotRect().size(), size);

    // Per column of the plot: the top and bottom row of the curve, or -1.
    const auto curve = [](const QImage &image, const QRect &plot) {
        QList<QPoint> columns;
        for (int x = plot.left(); x <= plot.right(); ++x) {
            QPoint rows(-1, -1);
            for (int y = plot.top(); y <= plot.bottom(); ++y) {
                const QColor p = image.pixelColor(x, y);
                if (p.red() - std::max(p.green(), p.blue()) >= 60) {
                    rows.setX(rows.x() < 0 ? y - plot.top() : rows.x());
                    rows.setY(y - plot.top());
                }
            }
            columns << rows;
        }
        return columns;
    };
    const QImage tinyImage = tiny.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage referenceImage = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QList<QPoint> got = curve(tinyImage, tiny.plotRect());
    const QList<QPoint> expected = curve(referenceImage, reference.plotRect());
    // The reference shows a curve from edge to edge.
    QVERIFY(std::count(expected.begin(), expected.end(), QPoint(-1, -1)) <= 2);
    for (int x = 0; x < got.size(); ++x) {
        if (got[x] == expected[x])
            continue;
        const QString base = QDir::temp().filePath(QStringLiteral("tiny%1").arg(std::log2(scale)));
        tinyImage.save(base + QStringLiteral("-got.png"));
        referenceImage.save(base + QStringLiteral("-expected.png"));
        QFAIL(qPrintable(QStringLiteral("column %1: rows %2…%3 against %4…%5 (%6-got.png, "
                                        "%6-expected.png)")
                             .arg(x)
                             .arg(got[x].x())
                             .arg(got[x].y())
                             .arg(expected[x].x())
                             .arg(expected[x].y())
                             .arg(base)));
    }
}

QTEST_MAIN(TestChartInteraction)
#include "tst_chartinteraction.moc"
