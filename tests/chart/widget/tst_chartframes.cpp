// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// What the screen shows, frame after frame: the chart keeps its background
// between frames, and every frame must still show exactly what painting the
// whole chart afresh shows, whatever changed in between. Run at device pixel
// ratios 1, 1.5 and 2 (QT_SCALE_FACTOR). And the grid in vector output: one
// dashed line per grid line, not a rectangle per dot.

#include <fpchart/ChartExport.h>
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartWall.h>
#include <fpchart/TFastLineSeries.h>

#include <QBackingStore>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

/// What the window's backing store holds, the pixels the screen shows.
QImage onScreen(QWidget &window)
{
    // A copy of its own: at a pixel ratio other than 1 the image wraps the
    // platform's buffer, which the next frames paint into.
    const auto *image = static_cast<const QImage *>(window.backingStore()->paintDevice());
    return image->copy().convertToFormat(QImage::Format_RGB32);
}

/// The window painted afresh into an image like \a screen: the parent's
/// plain background, then the chart painting everything over it. Made
/// without Qt's own repaint logic, so that it shows the parent behind a
/// chart that claims, wrongly, to cover it.
QImage painted(QWidget &window, TChart &chart, const QImage &screen)
{
    QImage image(screen.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(window.devicePixelRatioF());
    image.fill(window.palette().color(QPalette::Window));
    QPainter painter(&image);
    chart.render(&painter, chart.pos(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (count++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 device pixels differ, the first at %2,%3: %4 on screen, %5 painted")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(a.pixel(first), 8, 16, QLatin1Char('0'))
        .arg(b.pixel(first), 8, 16, QLatin1Char('0'));
}

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

/// One change to what a chart's background shows.
struct Change
{
    const char *name;
    void (*apply)(TChart &chart, TFastLineSeries &series);
};

const Change kChanges[] = {
    {"top margin", [](TChart &c, TFastLineSeries &) { c.setMarginTop(12); }},
    {"title text",
     [](TChart &c, TFastLineSeries &) {
         c.setTitleText({QStringLiteral("Другой"), QStringLiteral("заголовок")});
     }},
    {"title hidden", [](TChart &c, TFastLineSeries &) { c.setTitleVisible(false); }},
    {"legend hidden", [](TChart &c, TFastLineSeries &) { c.setLegendVisible(false); }},
    {"legend text", [](TChart &, TFastLineSeries &s) { s.setTitle(QStringLiteral("sun")); }},
    {"legend text, same width",
     [](TChart &, TFastLineSeries &s) { s.setTitle(QStringLiteral("nis")); }},
    {"series colour", [](TChart &, TFastLineSeries &s) { s.setSeriesColor(Qt::blue); }},
    {"a second series",
     [](TChart &c, TFastLineSeries &) {
         auto *other = new TFastLineSeries(&c);
         other->setTitle(QStringLiteral("two"));
         other->setSeriesColor(Qt::darkGreen);
         other->setParentChart(&c);
         other->addXY(1.0, 0.25);
         other->addXY(2.0, -0.25);
     }},
    {"3-D depth", [](TChart &c, TFastLineSeries &) { c.setChart3DPercent(30); }},
    {"flat box", [](TChart &c, TFastLineSeries &) { c.setView3D(false); }},
    {"no bevel", [](TChart &c, TFastLineSeries &) { c.setBevelOuter(TChart::None); }},
    {"lowered bevel", [](TChart &c, TFastLineSeries &) { c.setBevelOuter(TChart::Lowered); }},
    {"panel colour", [](TChart &c, TFastLineSeries &) { c.setColor(QColor(250, 240, 200)); }},
    {"back wall colour",
     [](TChart &c, TFastLineSeries &) { c.setBackWallBrushColor(QColor(200, 230, 255)); }},
    {"back wall clear", [](TChart &c, TFastLineSeries &) { c.setBackWallBrushStyle(Qt::NoBrush); }},
    {"left wall colour",
     [](TChart &c, TFastLineSeries &) { c.setLeftWallColor(QColor(255, 200, 120)); }},
    {"left wall outline hidden",
     [](TChart &c, TFastLineSeries &) { c.setLeftWallPenVisible(false); }},
    {"bottom wall outline colour",
     [](TChart &c, TFastLineSeries &) { c.bottomWall()->setPenColor(Qt::blue); }},
    {"left axis range", [](TChart &c, TFastLineSeries &) { c.leftAxis()->setRange(-3, 2); }},
    {"bottom labels' separation",
     [](TChart &c, TFastLineSeries &) { c.setBottomAxisLabelsSeparation(250); }},
    {"palette",
     [](TChart &c, TFastLineSeries &) {
         QPalette dark(QColor(40, 40, 48));
         dark.setColor(QPalette::ButtonText, Qt::white);
         c.setPalette(dark);
     }},
    {"palette's text only",
     [](TChart &c, TFastLineSeries &) {
         QPalette palette = c.palette();
         palette.setColor(QPalette::ButtonText, QColor(0, 0, 160));
         palette.setColor(QPalette::WindowText, QColor(0, 0, 160));
         palette.setColor(QPalette::Text, QColor(0, 0, 160));
         c.setPalette(palette);
     }},
    {"font",
     [](TChart &c, TFastLineSeries &) {
         QFont font = c.font();
         font.setPixelSize(15);
         c.setFont(font);
     }},
    {"bold font",
     [](TChart &c, TFastLineSeries &) {
         QFont font = c.font();
         font.setBold(true);
         c.setFont(font);
     }},
    {"size", [](TChart &c, TFastLineSeries &) { c.resize(400, 300); }},
    {"place", [](TChart &c, TFastLineSeries &) { c.move(40, 31); }},
    {"place, a device pixel away",
     [](TChart &c, TFastLineSeries &) { c.move(c.pos() + QPoint(1, 0)); }},
};

} // namespace

class TestChartFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void framesShowWhatPaintingShows();
    void keptBackgroundFollowsChange_data();
    void keptBackgroundFollowsChange();
    void svgGridIsDashedLines();

private:
    std::unique_ptr<QWidget> window;
    TChart *chart = nullptr;
    TFastLineSeries *series = nullptr;
};

void TestChartFrames::init()
{
    // A parent that fills its background, and the chart at an odd place in
    // it, so that at a ratio of 1.5 the chart's edges fall between device
    // pixels.
    window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(30, 140, 60));
    window->setPalette(palette);
    window->resize(520, 380);
    chart = new TChart(window.get());
    chart->setGeometry(13, 7, 481, 341);
    chart->setPalette(QPalette());
    chart->setTitleText({QStringLiteral("График")});
    series = new TFastLineSeries(chart);
    series->setTitle(QStringLiteral("sin"));
    series->setSeriesColor(Qt::red);
    series->setParentChart(chart);
    for (int i = 0; i <= 4000; ++i)
        series->addXY(i * 0.01, std::sin(i * 0.01));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    settle();
}

void TestChartFrames::cleanup()
{
    window.reset();
}

void TestChartFrames::framesShowWhatPaintingShows()
{
    QWidget &w = *window;
    auto frame = [&](const char *step) {
        settle();
        const QImage screen = onScreen(w);
        const QString difference = firstDifference(screen, painted(w, *chart, screen));
        if (!difference.isEmpty())
            QTest::qFail(
                qPrintable(QStringLiteral("after %1: %2").arg(QLatin1String(step), difference)),
                __FILE__, __LINE__);
        return difference.isEmpty();
    };
    const QPointF middle = QRectF(chart->plotRect()).center();
    const QPointF onCurve(chart->bottomAxis()->mapToPixel(20.0),
                          chart->leftAxis()->mapToPixel(std::sin(20.0)));
    auto moveTo = [&](QPointF pos) {
        QMouseEvent move(QEvent::MouseMove, pos, chart->mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
    };
    auto wheel = [&](int angle) {
        QWheelEvent event(middle, chart->mapToGlobal(middle), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart, &event);
    };

    QVERIFY(frame("showing"));
    // The same background twice and more: kept, then put back.
    for (int i = 0; i < 3; ++i) {
        chart->update();
        QVERIFY(frame("a repaint"));
    }
    moveTo(onCurve); // the readout's mark over the kept background
    QVERIFY(chart->interaction()->markedPoint());
    QVERIFY(frame("marking a point"));
    moveTo(QPointF(2, 2));
    QVERIFY(frame("leaving the point"));
    // Other labels and grid lines, then the first ones again.
    wheel(120);
    QVERIFY(frame("zooming in"));
    wheel(-120);
    QVERIFY(frame("zooming out"));
    chart->update();
    QVERIFY(frame("a repaint after zooming"));
    // The same labels whole pixels away, and back where they were.
    for (const QPointF by : {QPointF(37, 0), QPointF(0, 23), QPointF(-37, -23)}) {
        chart->interaction()->panBy(by);
        QVERIFY(frame("panning"));
    }
    // Points that leave the axes as they are, and then ones that do not.
    series->addXY(40.0, 0.5);
    QVERIFY(frame("adding a point within the axes"));
    series->addXY(80.0, 3.0);
    QVERIFY(frame("adding a point beyond them"));
    // Settings, palette and font.
    chart->setView3D(false);
    QVERIFY(frame("a flat box"));
    chart->setView3D(true);
    chart->update();
    QVERIFY(frame("the 3-D box again"));
    QPalette dark(QColor(40, 40, 48));
    dark.setColor(QPalette::ButtonText, Qt::white);
    chart->setPalette(dark);
    QVERIFY(frame("a dark palette"));
    QFont font = chart->font();
    font.setPixelSize(15);
    chart->setFont(font);
    QVERIFY(frame("a larger font"));
    // A panel the parent shows through: what lies behind it is painted
    // again each frame.
    chart->setColor(QColor(0, 0, 255, 90));
    QVERIFY(frame("a translucent panel"));
    chart->update();
    QVERIFY(frame("a repaint of the translucent panel"));
    chart->setColor(QColor(250, 240, 200));
    QVERIFY(frame("an opaque panel again"));
    chart->update();
    QVERIFY(frame("a repaint of the opaque panel"));
    // Another size, and another place in the window.
    chart->resize(400, 300);
    QVERIFY(frame("resizing"));
    chart->move(40, 31);
    QVERIFY(frame("moving"));
    chart->update();
    QVERIFY(frame("a repaint after moving"));
    // A part of the chart alone.
    chart->update(QRect(50, 40, 120, 90));
    QVERIFY(frame("repainting a part"));
}

void TestChartFrames::keptBackgroundFollowsChange_data()
{
    QTest::addColumn<int>("change");
    for (int i = 0; i < int(std::size(kChanges)); ++i)
        QTest::newRow(kChanges[i].name) << i;
}

// A background shown often enough to be kept, then one change: the frames
// after it, the first and those that put the new background back, show what
// painting the chart afresh shows, and so not the old background.
void TestChartFrames::keptBackgroundFollowsChange()
{
    QFETCH(int, change);
    for (int i = 0; i < 3; ++i) {
        chart->update();
        settle();
    }
    const QImage before = onScreen(*window);
    QCOMPARE(firstDifference(before, painted(*window, *chart, before)), QString());

    kChanges[change].apply(*chart, *series);
    for (int i = 0; i < 3; ++i) {
        settle();
        const QImage screen = onScreen(*window);
        QVERIFY2(screen != before, "the change shows on screen");
        const QString difference = firstDifference(screen, painted(*window, *chart, screen));
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("frame %1: %2").arg(i + 1).arg(difference)));
        chart->update();
    }
}

void TestChartFrames::svgGridIsDashedLines()
{
    chart->resize(1000, 600);
    series->clear();
    chart->bottomAxis()->setRange(0, 10);
    chart->leftAxis()->setRange(-1, 1);
    settle();
    const QList<double> xs = chart->bottomAxis()->labelValues();
    const QList<double> ys = chart->leftAxis()->labelValues();
    QVERIFY(xs.size() >= 5 && ys.size() >= 5);

    const QByteArray svg
        = fpchart::ChartExport::imageData(*chart, fpchart::ChartExport::ImageFormat::Svg);
    // Each label has a tick and a grid line across the back wall and one
    // across the side wall; the rest (panel, bevel, walls, axes, legend) is
    // a few dozen shapes. One rectangle per dot would be thousands.
    qsizetype shapes = 0;
    for (const char *element : {"<rect", "<path", "<polyline", "<polygon", "<line"})
        shapes += svg.count(element);
    const qsizetype labels = xs.size() + ys.size();
    QVERIFY2(shapes <= 3 * labels + 40,
             qPrintable(QStringLiteral("%1 shapes for %2 labels").arg(shapes).arg(labels)));
    QVERIFY2(svg.size() < 200000, qPrintable(QString::number(svg.size())));

    // Drawn from the SVG, the back wall's dots are the screen's dots: the
    // dashes cover the same whole pixels.
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage drawn(chart->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(chart->size())));
    painter.end();
    const QImage shown
        = fpchart::ChartExport::image(*chart, 1.0).convertToFormat(QImage::Format_RGB32);
    const QRect wall = chart->backWallRect().adjusted(2, 2, -2, -2);
    // The wall's own colour is the one most of its pixels have.
    QHash<QRgb, int> colours;
    for (int y = wall.top(); y <= wall.bottom(); ++y) {
        for (int x = wall.left(); x <= wall.right(); ++x)
            ++colours[shown.pixel(x, y)];
    }
    const QRgb surface = std::max_element(colours.cbegin(), colours.cend()).key();
    int dots = 0;
    for (int y = wall.top(); y <= wall.bottom(); ++y) {
        for (int x = wall.left(); x <= wall.right(); ++x) {
            QVERIFY2(drawn.pixel(x, y) == shown.pixel(x, y),
                     qPrintable(QStringLiteral("at %1,%2: %3 drawn, %4 shown")
                                    .arg(x)
                                    .arg(y)
                                    .arg(drawn.pixel(x, y), 8, 16, QLatin1Char('0'))
                                    .arg(shown.pixel(x, y), 8, 16, QLatin1Char('0'))));
            dots += shown.pixel(x, y) != surface ? 1 : 0;
        }
    }
    // Every third pixel of each grid line inside the wall.
    const int expected
        = int(xs.size() - 2) * wall.height() / 3 + int(ys.size() - 2) * wall.width() / 3;
    QVERIFY2(dots > expected * 9 / 10,
             qPrintable(QStringLiteral("%1 dots, %2 expected; %3 x %4 labels, wall %5x%6")
                            .arg(dots)
                            .arg(expected)
                            .arg(xs.size())
                            .arg(ys.size())
                            .arg(wall.width())
                            .arg(wall.height())));
}

QTEST_MAIN(TestChartFrames)
#include "tst_chartframes.moc"
