// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The real main window under the offscreen platform: its stored layout, the
// menu commands through their actions, the guard around the handlers and
// what assistive technology is told.

#include "plots/SampleSets.h"
#include "window/Form1Targets.h"
#include "window/Unit1.h"
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartTitle.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include "LoopWatchdog.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Throws from the n-th point added to any series; everything else goes
// through to the form's own components.
class ThrowingTargets final : public plots::FormTargets
{
public:
    enum class Kind { StdException, Other };

    // Order matters little to m_series here: it is handed *this before m_throwAt and m_kind are
    // set, but it only keeps the reference and reads them when a point is added.
    ThrowingTargets(plots::FormTargets &inner, int throwAt, Kind kind)
        : m_inner(inner), m_series(*this), m_throwAt(throwAt), m_kind(kind)
    {
    }

    plots::ChartTarget &chart(plots::ChartId id) override { return m_inner.chart(id); }
    plots::LabelTarget &label(plots::LabelId id) override { return m_inner.label(id); }
    // Every id is answered with the same m_series object, pointed anew at the series asked for. A
    // reference kept from an earlier call therefore follows the latest call, so a caller has to
    // finish with one series before it asks for the next.
    plots::SeriesTarget &series(plots::SeriesId id) override
    {
        m_series.inner = &m_inner.series(id);
        return m_series;
    }
    plots::WindowTarget &window() override { return m_inner.window(); }

private:
    // Stands between a command and the real series. It has no state of its own beyond the two
    // links: the count of points and the choice of exception live in the owner, so they are shared
    // by all the ids.
    struct Series final : plots::SeriesTarget
    {
        explicit Series(ThrowingTargets &o) : owner(o) { }
        void clear() override { inner->clear(); }
        int addXY(double x, double y, std::string_view label, std::uint32_t colour) override
        {
            // Counted before the point is passed on, so the point that throws never reaches the
            // real series: with m_throwAt at 6, five points are stored. The test is for equality
            // and the count keeps rising, so points after that one go through again.
            if (++owner.m_added == owner.m_throwAt) {
                if (owner.m_kind == Kind::StdException)
                    throw std::runtime_error("out of window-system resources");
                // Not derived from std::exception, so only a catch-all handler can stop it, and it
                // carries no text to report.
                throw 42;
            }
            return inner->addXY(x, y, label, colour);
        }
        ThrowingTargets &owner;
        // Null until the owner's series() sets it, and that is the only way to get at this object
        // from outside, so the calls above need no check.
        plots::SeriesTarget *inner = nullptr;
    };

    plots::FormTargets &m_inner;
    Series m_series;
    int m_throwAt;
    Kind m_kind;
    // Runs on across clear(), across series and across commands; a fresh wrapper is needed to
    // start from zero.
    int m_added = 0;
};

// Leaves room for smoothed edges but takes only pixels that are mainly curve: pure red blended
// half and half with white has green and blue near 128 and is not counted.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

// Red pixels inside the chart's plot area, where only its curve is red.
int redPixelsInPlot(TChart *chart)
{
    // The grabbed image is in device pixels while plotRect() is in logical ones. At a ratio of 2,
    // logical x = 10 is read at image column 20. One sample is taken for each logical pixel, so
    // the count stays comparable between densities.
    const qreal dpr = chart->devicePixelRatioF();
    const QImage image = chart->grab().toImage();
    const QRect plot = chart->plotRect();
    int red = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x)
            red += isRed(image.pixel(qRound(x * dpr), qRound(y * dpr))) ? 1 : 0;
    }
    return red;
}

// Never returns null: a name that is not found ends the whole test program through qFatal. The
// QtTest checks return from the function without a value on failure, so they cannot be used in a
// helper that returns a pointer.
QAction *actionNamed(TForm1 &form, const QString &name)
{
    auto *action = form.findChild<QAction *>(name);
    if (!action)
        qFatal("no action %s", qPrintable(name));
    return action;
}

} // namespace

// QtTest runs the private slots as tests, a slot ending in _data supplying the rows for the one it
// is named after. init() and cleanup() surround each row, so no row sees points or settings left
// by the one before.
class TestForm1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void window();
    void outerFrameOnScreen();
    void chartLayout_data();
    void chartLayout();
    void storedChartSettings_data();
    void storedChartSettings();
    void labelLayout_data();
    void labelLayout();
    void seriesLayout_data();
    void seriesLayout();
    void menuBar();
    void panelsStayWhenResized_data();
    void panelsStayWhenResized();
    void scrollsWhenSmaller_data();
    void scrollsWhenSmaller();
    void designedSizeLooksAsWithoutScrolling();

    void commands_data();
    void commands();
    void seriesPointColour_data();
    void seriesPointColour();

    void exceptionFromHandler_data();
    void exceptionFromHandler();
    void exceptionShownInMessageBox();
    void exitClosesWindow();

private:
    // Looked up by object name on each call, not kept, because init() builds a new form for every
    // row.
    QWidget *clientArea() const { return form->findChild<QWidget *>(QStringLiteral("ClientArea")); }
    std::unique_ptr<TForm1> form;
    // Messages the form reported through the reporter set in init(), oldest first; tests expecting
    // no error check that it is empty.
    QStringList reported;
};

void TestForm1::init()
{
    form = std::make_unique<TForm1>();
    reported.clear();
    // Takes the place of the message box, whose own event loop would hold up the run until
    // somebody closed it. A test that wants the box sets an empty reporter.
    form->setErrorReporter([this](const QString &message) { reported << message; });
}

// Also runs after a failed check, which leaves the test function early, so the form is gone before
// the next row builds its own.
void TestForm1::cleanup()
{
    form.reset();
}

// Looks at the form before it is shown, so position and size are the stored ones and no window
// system has had a say in them.
void TestForm1::window()
{
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(form->menuBar(), form->MainMenu1);
    // The panels sit where the form places them, in a client area that
    // scrolls where the window is smaller than the form.
    auto *scroll = qobject_cast<QScrollArea *>(form->centralWidget());
    QVERIFY(scroll);
    QCOMPARE(scroll->widget(), clientArea());
    // A layout would move and stretch the panels with the window, and their fixed rectangles would
    // be lost.
    QVERIFY(clientArea()->layout() == nullptr);
    // Otherwise the scroll area would be an extra stop when tabbing between the charts.
    QCOMPARE(scroll->focusPolicy(), Qt::NoFocus);

    // Asked for as designed, and drawn in one fallback throughout. Which one
    // is the machine's: the charts' geometry is pinned with fixed metrics in
    // the layout tests, and the captions' fit is checked below.
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->font().pixelSize(), 11);
    QCOMPARE(form->fontPixelSize(), 11);
    // QFont gives back the family that was asked for, QFontInfo the one really used; only the
    // latter shows whether form, label and menu bar ended up in the same font.
    const QFontInfo shown(form->font());
    QCOMPARE(shown.pixelSize(), 11);
    QCOMPARE(QFontInfo(form->Label2->font()).family(), shown.family());
    QCOMPARE(QFontInfo(form->MainMenu1->font()).family(), shown.family());

    QCOMPARE(form->pos(), QPoint(220, 204));
    QCOMPARE(form->size(), QSize(928, 480)); // until a frame is known
    QVERIFY(form->windowFlags().testFlag(Qt::Window));
    QVERIFY(!form->isModal());
}

void TestForm1::outerFrameOnScreen()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Known only once the window is on screen, which is why the size in window() is still the full
    // 928 x 480 and the client size here is smaller by these margins.
    const QMargins frame = form->windowHandle()->frameMargins();
    // Whatever frame the platform draws, the outside is as designed.
    QTRY_COMPARE(form->frameGeometry(), QRect(220, 204, 928, 480));
    QCOMPARE(form->outerGeometry(), QRect(220, 204, 928, 480));
    QCOMPARE(form->size(), QSize(928, 480).shrunkBy(frame));
    QCOMPARE(form->windowState(), Qt::WindowNoState);
}

// The numbers do not run in parallel: Chart2 holds Label3 and Series3, and Chart3 holds Label2 and
// Series2. The geometry is relative to the client area, so it does not include the menu bar.
void TestForm1::chartLayout_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("tabOrder");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("series");

    QTest::newRow("Chart1") << "Chart1" << QRect(208, 24, 225, 197) << 0 << "Label1"
                            << "Series1";
    QTest::newRow("Chart2") << "Chart2" << QRect(208, 244, 505, 157) << 1 << "Label3"
                            << "Series3";
    QTest::newRow("Chart3") << "Chart3" << QRect(496, 24, 217, 205) << 2 << "Label2"
                            << "Series2";
}

void TestForm1::chartLayout()
{
    QFETCH(QString, chart);
    QFETCH(QRect, geometry);
    QFETCH(int, tabOrder);
    QFETCH(QString, label);
    QFETCH(QString, series);

    auto *c = form->findChild<TChart *>(chart);
    QVERIFY(c);
    QCOMPARE(c->parentWidget(), clientArea());
    QCOMPARE(c->geometry(), geometry);

    // The search goes through all descendants, so a count of one also rules out a stray label
    // deeper inside the chart.
    const QList<QLabel *> labels = c->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->objectName(), label);
    const QList<TFastLineSeries *> drawn = c->seriesList();
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.first()->objectName(), series);
    // The form owns the series as a QObject; the chart only lists it. That is what lets the tests
    // find a series by name from the form.
    QCOMPARE(drawn.first()->parent(), form.get());

    // The focus chain is a ring that comes back to the form, which ends the loop. Other widgets
    // may lie between the charts, so only charts are collected and the index is their order among
    // themselves; a chart missing from the chain would give -1.
    QList<QWidget *> charts;
    for (QWidget *w = form->nextInFocusChain(); w != form.get(); w = w->nextInFocusChain()) {
        if (qobject_cast<TChart *>(w))
            charts << w;
    }
    QCOMPARE(charts.indexOf(c), tabOrder);
}

void TestForm1::storedChartSettings_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QColor>("leftWallColor");
    QTest::addColumn<bool>("leftWallPenVisible");
    QTest::addColumn<int>("chart3DPercent");

    // Supplies the component's own wall colour, so the rows for Chart1 and Chart3 state that the
    // form leaves it alone without repeating its value.
    TChart defaults;
    QTest::newRow("Chart1") << "Chart1" << defaults.leftWallColor() << true << 15;
    QTest::newRow("Chart2") << "Chart2" << QColor(Qt::white) << false << 15;
    QTest::newRow("Chart3") << "Chart3" << defaults.leftWallColor() << true << 10;
}

void TestForm1::storedChartSettings()
{
    QFETCH(QString, chart);
    QFETCH(QColor, leftWallColor);
    QFETCH(bool, leftWallPenVisible);
    QFETCH(int, chart3DPercent);

    auto *c = form->findChild<TChart *>(chart);
    QVERIFY(c);
    // One empty line, not an empty list: the title is visible and has a line with nothing in it.
    QCOMPARE(c->title()->text(), QStringList {QString()});
    QCOMPARE(c->title()->isVisible(), true);
    QCOMPARE(c->backWallBrushColor(), QColor(Qt::white));
    // The colour is white, but with no brush style the wall is not filled with it. Both are
    // checked because either can be changed without the other.
    QCOMPARE(c->backWallBrushStyle(), Qt::NoBrush);
    QCOMPARE(c->leftWallColor(), leftWallColor);
    QCOMPARE(c->leftWallPenVisible(), leftWallPenVisible);
    QCOMPARE(c->chart3DPercent(), chart3DPercent);
    // The component's defaults, which the commands later change.
    QCOMPARE(c->marginTop(), 4);
    QCOMPARE(c->bottomAxis()->labelsSeparation(), 10);
    QCOMPARE(c->view3D(), true);
    QCOMPARE(c->legendVisible(), true);
    QCOMPARE(c->bevelOuter(), TChart::Bevel::Raised);
    QVERIFY(!c->color().isValid()); // the palette's button face
}

void TestForm1::labelLayout_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("Label1") << "Label1"
                            << "Chart1" << QRect(72, 8, 40, 13) << "sin(x)";
    QTest::newRow("Label3") << "Label3"
                            << "Chart2" << QRect(200, 8, 57, 13) << "exp(-1/x)";
    QTest::newRow("Label2") << "Label2"
                            << "Chart3" << QRect(64, 8, 65, 13) << "sqrt(i)*1/i";
}

void TestForm1::labelLayout()
{
    QFETCH(QString, label);
    QFETCH(QString, chart);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto *l = form->findChild<QLabel *>(label);
    QVERIFY(l);
    // The label is a child of its chart, so the geometry checked next counts from the chart's
    // corner and not from the form's.
    QCOMPARE(l->parentWidget()->objectName(), chart);
    QCOMPARE(l->geometry(), geometry);
    QCOMPARE(l->text(), text);
    QVERIFY(!l->wordWrap());

    // The whole text fits the fixed size.
    const QFontMetrics metrics(l->font());
    // Places the text as the label does, with its alignment inside its contents rectangle. Text
    // too wide or too tall gives a rectangle that sticks out, which the check below turns into the
    // size it would have needed.
    const QRect needed = metrics.boundingRect(l->contentsRect(), int(l->alignment()), text);
    QVERIFY2(l->contentsRect().contains(needed),
             qPrintable(QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height())));
    // The advance can differ from the bounding rectangle, since it includes the space around the
    // letters, so it is held to the label's width on its own.
    QVERIFY(metrics.horizontalAdvance(text) <= geometry.width());
    QVERIFY(metrics.height() <= geometry.height());
}

void TestForm1::seriesLayout_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("title");

    QTest::newRow("Series1") << "Series1"
                             << "Chart1"
                             << "Sin(x)";
    // Without a title the series goes by its object name in the chart's accessible description,
    // which commands() relies on.
    QTest::newRow("Series3") << "Series3"
                             << "Chart2"
                             << "";
    QTest::newRow("Series2") << "Series2"
                             << "Chart3"
                             << "";
}

void TestForm1::seriesLayout()
{
    QFETCH(QString, series);
    QFETCH(QString, chart);
    QFETCH(QString, title);

    auto *s = form->findChild<TFastLineSeries *>(series);
    QVERIFY(s);
    QCOMPARE(s->parent(), form.get());
    QCOMPARE(s->parentChart()->objectName(), chart);
    QCOMPARE(s->title(), title);
    // The form starts with empty series; points appear only when a menu command runs.
    QCOMPARE(s->count(), 0);
    QCOMPARE(s->seriesColor(), QColor(Qt::red));
    QCOMPARE(s->linePen().color(), QColor(Qt::red));
    QCOMPARE(s->marksVisible(), false);
    QCOMPARE(s->marksArrowLength(), 8);

    QCOMPARE(s->xValues()->name(), QStringLiteral("X"));
    QCOMPARE(s->xValues()->multiplier(), 1.0);
    // X is kept in ascending order while Y, below, is left in the order the points were added, so
    // the two lists are expected to differ here.
    QCOMPARE(s->xValues()->order(), TChartValueList::loAscending);
    QCOMPARE(s->xValues()->dateTime(), false);
    QCOMPARE(s->yValues()->name(), QStringLiteral("Y"));
    QCOMPARE(s->yValues()->multiplier(), 1.0);
    QCOMPARE(s->yValues()->order(), TChartValueList::loNone);
    QCOMPARE(s->yValues()->dateTime(), false);
}

void TestForm1::menuBar()
{
    QCOMPARE(form->MainMenu1->objectName(), QStringLiteral("MainMenu1"));
    const QList<QAction *> actions = form->MainMenu1->actions();
    // Compared as pointers and in order, which ties the form's members to the bar's entries and
    // also fails on an entry too many.
    const QList<QAction *> members {form->N1, form->N21, form->N31, form->N2};
    QCOMPARE(actions, members);

    const QStringList names {QStringLiteral("N1"), QStringLiteral("N21"), QStringLiteral("N31"),
                             QStringLiteral("N2")};
    const QStringList captions {QStringLiteral("График"), QStringLiteral("График 2"),
                                QStringLiteral("График 3"), QStringLiteral("Выход")};
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->objectName(), names[i]);
        QCOMPARE(actions[i]->text(), captions[i]);
        QVERIFY(actions[i]->menu() == nullptr);
        QVERIFY(actions[i]->shortcuts().isEmpty());
        // In a Qt menu text an ampersand marks the next letter as a mnemonic; these captions have
        // none.
        QVERIFY(!actions[i]->text().contains(QLatin1Char('&')));
        QVERIFY(actions[i]->isEnabled());
        QVERIFY(actions[i]->isVisible());
    }
}

void TestForm1::panelsStayWhenResized_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximise");

    QTest::newRow("larger") << QSize(1200, 800) << false;
    QTest::newRow("smaller than the panels") << QSize(300, 200) << false;
    // The size is left invalid because this row never reads it: showMaximized() decides.
    QTest::newRow("maximised") << QSize() << true;
}

void TestForm1::panelsStayWhenResized()
{
    QFETCH(QSize, size);
    QFETCH(bool, maximise);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Remembered so that the wait below can tell when the resize has arrived. Without it the
    // geometry could be compared too early, and would match simply because nothing had happened
    // yet.
    const QSize before = form->size();
    if (maximise)
        form->showMaximized();
    else
        form->resize(size);
    QTRY_VERIFY(form->size() != before);

    // The same rectangles as in the layout tests: the panels neither move nor stretch, even at 300
    // x 200, where Chart1 alone reaches to x = 433.
    QCOMPARE(form->Chart1->geometry(), QRect(208, 24, 225, 197));
    QCOMPARE(form->Chart2->geometry(), QRect(208, 244, 505, 157));
    QCOMPARE(form->Chart3->geometry(), QRect(496, 24, 217, 205));
    QCOMPARE(form->Label1->geometry(), QRect(72, 8, 40, 13));
    QCOMPARE(form->Label3->geometry(), QRect(200, 8, 57, 13));
    QCOMPARE(form->Label2->geometry(), QRect(64, 8, 65, 13));
}

void TestForm1::scrollsWhenSmaller_data()
{
    // The window's client size, and which scroll bars it needs to reach the
    // panels (whose far edges are at x = 713 and y = 401 below the menu bar).
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");

    // The outer size less a frame of 1 left, 21 above, 1 right and 4 below: 928 - 2 by 480 - 25,
    // so 926 x 455.
    QTest::newRow("as designed") << QSize(928, 480).shrunkBy(QMargins(1, 21, 1, 4)) << false
                                 << false;
    QTest::newRow("larger") << QSize(1200, 800) << false << false;
    // The far edge at 713 is shared by Chart2 (208 + 505) and Chart3 (496 + 217), so this is the
    // narrowest width that needs no scrolling across.
    QTest::newRow("just wide enough") << QSize(713, 470) << false << false;
    // The scroll bar across takes height from the viewport. The 470 leaves 69 beyond the panels'
    // 401 for it and the menu bar, so no second bar is expected to follow from the first.
    QTest::newRow("a pixel too narrow") << QSize(712, 470) << true << false;
    QTest::newRow("scale 2 on 1280x1024") << QSize(634, 446) << true << false;
    // The mirror case: the scroll bar down takes some width, but 900 has 187 more than the panels
    // need, so none is expected across.
    QTest::newRow("too low") << QSize(900, 300) << false << true;
    QTest::newRow("too small both ways") << QSize(400, 300) << true << true;
}

void TestForm1::scrollsWhenSmaller()
{
    QFETCH(QSize, size);
    QFETCH(bool, across);
    QFETCH(bool, down);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->resize(size);
    QTRY_COMPARE(form->size(), size);
    auto *scroll = qobject_cast<QScrollArea *>(form->centralWidget());
    QVERIFY(scroll);
    // Waited for, since the scroll area may settle its bars a little after the window has its new
    // size.
    QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), across);
    QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), down);

    // Scrolled to either end, every panel is seen whole or reaches the
    // viewport's far edge: nothing is out of reach.
    QRect reached;
    // Visits the four extreme positions. Where a bar is not needed its maximum is 0, so both
    // values are the same and the position is just visited twice.
    for (const int h : {0, scroll->horizontalScrollBar()->maximum()}) {
        for (const int v : {0, scroll->verticalScrollBar()->maximum()}) {
            scroll->horizontalScrollBar()->setValue(h);
            scroll->verticalScrollBar()->setValue(v);
            // The viewport's corner in client-area coordinates, with the viewport's size, is the
            // part seen at this position. On QRect, |= gives the rectangle bounding both, so after
            // the loops it spans from the first visible corner to the last.
            reached |= QRect(clientArea()->mapFrom(scroll->viewport(), QPoint(0, 0)),
                             scroll->viewport()->size());
        }
    }
    for (const TChart *chart : {form->Chart1, form->Chart2, form->Chart3})
        QVERIFY2(reached.contains(chart->geometry()), qPrintable(chart->objectName()));
    // Not scrolled at all, the panels are where the form puts them.
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(0);
    // Measured from the form's corner, so the menu bar's height comes on top of the stored y of
    // 244.
    QCOMPARE(form->Chart2->mapTo(form.get(), QPoint(0, 0)),
             QPoint(208, 244 + form->MainMenu1->height()));
}

void TestForm1::designedSizeLooksAsWithoutScrolling()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Puts a curve into the picture, so that the comparison covers a plotted chart and not only
    // empty ones.
    form->N1->trigger();
    const QRect client = form->centralWidget()->geometry();
    // The client area drawn by itself, and as the window shows it.
    QCOMPARE(form->grab(client).toImage(), clientArea()->grab().toImage());
    // The client area fills the central widget exactly, so neither a scroll bar nor a border takes
    // any of it.
    QCOMPARE(clientArea()->size(), client.size());
}

void TestForm1::commands_data()
{
    QTest::addColumn<QString>("list"); // the actions triggered, in order

    // Splitting with SkipEmptyParts turns this into an empty list. Without that flag it would be
    // one empty name, on which actionNamed() ends the program.
    QTest::newRow("nothing yet") << "";
    QTest::newRow("График") << "N1";
    // A repeated command has to give the same result as a single one: the expected count is that
    // of one sample set, so points added to the old ones instead of replacing them would fail.
    QTest::newRow("График twice") << "N1 N1";
    QTest::newRow("График 2 alone") << "N21";
    QTest::newRow("График 3 alone") << "N31";
    // This pair is run in both orders because each command adjusts the chart that shows the
    // other's series; neither may undo what the other did.
    QTest::newRow("График 2, then 3") << "N21 N31";
    QTest::newRow("График 3, then 2") << "N31 N21";
    QTest::newRow("all, each twice") << "N31 N1 N21 N21 N1 N31";
}

// Each command adjusts one chart and fills a series shown by a chart of its
// own: N1 -> Chart1 / Series1 in Chart1, N21 -> Chart2 / Series2 in Chart3,
// N31 -> Chart3 / Series3 in Chart2.
void TestForm1::commands()
{
    QFETCH(QString, list);
    const QStringList actions = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (const QString &name : actions)
        actionNamed(*form, name)->trigger();
    QVERIFY(reported.isEmpty());
    QVERIFY(form->isVisible());

    // What one chart should look like. Its adjustment and its points come from different commands
    // for Chart2 and Chart3, so they are separate fields: after N21 alone, Chart2 is adjusted but
    // has no points, while Chart3 has 22 points and its stored settings.
    struct Expected
    {
        TChart *chart;
        bool adjusted;
        QLabel *label;
        QString caption;
        TFastLineSeries *series;
        plots::SampleSet samples; // empty while not plotted
    };
    const bool n1 = actions.contains(QStringLiteral("N1"));
    const bool n21 = actions.contains(QStringLiteral("N21"));
    const bool n31 = actions.contains(QStringLiteral("N31"));
    const Expected expected[] = {
        {form->Chart1, n1, form->Label1, QStringLiteral("sin(x)"), form->Series1,
         n1 ? plots::SinSamples() : plots::SampleSet {}},
        {form->Chart2, n21, form->Label3, QStringLiteral("exp(-1/x)"), form->Series3,
         n31 ? plots::ExpSamples() : plots::SampleSet {}},
        {form->Chart3, n31, form->Label2, QStringLiteral("sqrt(i)*1/i"), form->Series2,
         n21 ? plots::SqrtSamples() : plots::SampleSet {}},
    };

    for (const Expected &e : expected) {
        const QByteArray where = e.chart->objectName().toUtf8();
        // A command hides the title of the chart it adjusts, so visible is expected exactly where
        // no adjustment took place.
        QVERIFY2(e.chart->title()->isVisible() == !e.adjusted, where.constData());
        QCOMPARE(e.chart->bottomAxis()->labelsSeparation(), e.adjusted ? 20 : 10);
        QCOMPARE(e.chart->marginTop(), e.adjusted ? 10 : 4);
        QCOMPARE(e.label->text(), e.caption); // never changes on screen

        QCOMPARE(e.series->parentChart(), e.chart);
        QCOMPARE(e.series->count(), int(e.samples.size()));
        for (int i = 0; i < e.series->count(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            // QCOMPARE on doubles allows a tiny relative difference, so this does not demand the
            // same bits.
            QCOMPARE(e.series->xValue(i), e.samples[at].X);
            QCOMPARE(e.series->yValue(i), e.samples[at].Y);
            // An invalid colour means the point has none of its own and is drawn in the series'
            // colour.
            QVERIFY(!e.series->valueColor(i).isValid());
            QVERIFY(e.series->valueLabel(i).isEmpty());
        }

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(e.chart);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Chart);
        QCOMPARE(accessible->text(QAccessible::Name), e.caption);
        const QString points = e.samples.empty()
            ? QStringLiteral("no points")
            : QStringLiteral("%1 points").arg(e.samples.size());
        // Gives "Sin(x)" for Series1 and the object names for the other two, whose titles are
        // empty.
        const QString seriesName
            = e.series->title().isEmpty() ? e.series->objectName() : e.series->title();
        // Only the start is compared, because the ranges of x and y follow the count once there
        // are points.
        QVERIFY2(accessible->text(QAccessible::Description)
                     .startsWith(seriesName + QStringLiteral(": ") + points),
                 qPrintable(accessible->text(QAccessible::Description)));

        // The curve is drawn where its series lives, and only there.
        const int red = redPixelsInPlot(e.chart);
        // An empty chart must have no red pixel at all, which also catches a curve drawn in the
        // wrong chart. For a plotted one the exact number depends on the drawing, so only a clear
        // minimum is asked for.
        QVERIFY2(
            e.samples.empty() ? red == 0 : red > 50,
            qPrintable(QStringLiteral("%1: %2 red pixels").arg(e.chart->objectName()).arg(red)));
    }

    // The endpoints as a reader would check them.
    if (n21) {
        // x starts at 1, so index 21 is the 22nd point, at x = 22. There sqrt(22)/22 is about
        // 0.2132; the tolerance of 5e-5 is half a unit in the fourth decimal.
        QCOMPARE(form->Series2->xValue(0), 1.0);
        QCOMPARE(form->Series2->yValue(0), 1.0);
        QCOMPARE(form->Series2->xValue(21), 22.0);
        QVERIFY(qAbs(form->Series2->yValue(21) - 0.2132) < 5e-5);
    }
    if (n31) {
        // exp(-1/1) is about 0.3679 at the first point, and exp(-1/22) about 0.9556 at the last.
        QVERIFY(qAbs(form->Series3->yValue(0) - 0.3679) < 5e-5);
        QCOMPARE(form->Series3->xValue(21), 22.0);
        QVERIFY(qAbs(form->Series3->yValue(21) - 0.9556) < 5e-5);
    }
}

void TestForm1::seriesPointColour_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QColor>("expected");

    // The one value that stands for no colour; it has to become an invalid QColor, not some
    // visible shade.
    QTest::newRow("series' own") << uint(plots::kSeriesOwnColour) << QColor();
    QTest::newRow("black") << 0x000000u << QColor(0, 0, 0);
    // Red is the highest of the three bytes: FF, 80 and 00 give 255, 128 and 0. Unequal values
    // show up swapped channels, which black cannot.
    QTest::newRow("orange") << 0xFF8000u << QColor(255, 128, 0);
    // Only the lower 24 bits count: 0000FF is blue, and the 01 above them is dropped.
    QTest::newRow("top byte ignored") << 0x010000FFu << QColor(0, 0, 255);
}

void TestForm1::seriesPointColour()
{
    QFETCH(uint, colour);
    QFETCH(QColor, expected);

    // The leading :: is needed, as the test function of the same name would otherwise hide the
    // free function inside this class.
    QCOMPARE(::seriesPointColour(colour), expected);
    SeriesAdapter adapter(*form->Series1);
    // Returns the new point's index, 0 in an empty series. The label is two bytes in UTF-8 and
    // must arrive as one letter, so a byte-by-byte conversion would fail two lines below.
    QCOMPARE(adapter.addXY(1.5, 2.5, "ü", colour), 0);
    QCOMPARE(form->Series1->valueColor(0), expected);
    QCOMPARE(form->Series1->valueLabel(0), QStringLiteral("ü"));
}

void TestForm1::exceptionFromHandler_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    // The kind travels as an int, which QtTest can store in a column without the enum being
    // registered, and is cast back in the test.
    QTest::newRow("std::exception")
        << int(ThrowingTargets::Kind::StdException) << "out of window-system resources";
    QTest::newRow("anything else")
        << int(ThrowingTargets::Kind::Other) << "An unknown error occurred.";
}

void TestForm1::exceptionFromHandler()
{
    QFETCH(int, kind);
    QFETCH(QString, message);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Wraps the targets the form uses at this moment and throws at the sixth point, halfway
    // through the plotting, so there is something left behind to check. It is a local object, so
    // it has to outlive the command triggered below.
    ThrowingTargets throwing(form->targets(), 6, ThrowingTargets::Kind(kind));
    form->setTargets(&throwing);
    form->N21->trigger(); // returns: nothing unwinds out of the action

    QCOMPARE(reported, QStringList {message});
    QVERIFY(form->isVisible());
    // What the command changed before it threw stays changed.
    QCOMPARE(form->Chart2->title()->isVisible(), false);
    QCOMPARE(form->Chart2->marginTop(), 10);
    QCOMPARE(form->Series2->count(), 5);
    // The description has to follow the points actually stored. At x = 5, the last of them,
    // sqrt(5)/5 is about 0.4472, and the greatest y is 1 at x = 1.
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Chart3)->text(QAccessible::Description),
             QStringLiteral("Series2: 5 points, x 1 … 5, y 0.4472 … 1"));

    // The program goes on: later commands work in full.
    form->setTargets(nullptr);
    form->N21->trigger();
    form->N1->trigger();
    QCOMPARE(reported.size(), 1);
    // 22 and not 27: the five points left by the failed run are cleared before the series is
    // filled again.
    QCOMPARE(form->Series2->count(), 22);
    QCOMPARE(form->Series1->count(), 45);
}

void TestForm1::exceptionShownInMessageBox()
{
    form->setErrorReporter({}); // back to the message box
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Throws at the very first point, since here only the way the error is shown matters.
    ThrowingTargets throwing(form->targets(), 1, ThrowingTargets::Kind::StdException);
    form->setTargets(&throwing);

    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *boxParent = nullptr;
    // The box runs its own event loop inside trigger(), so nothing after that call can close it.
    // This timer fires within that loop, reads the box and closes it.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        // The timer repeats, so a tick that comes before the box is up finds no modal widget, the
        // cast gives null, and the next tick tries again.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            icon = box->icon();
            boxParent = box->parentWidget();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(10);
    // Started just before the command, so its limit covers only the wait for the box. Should the
    // closer never find one, the watchdog ends the nested loop, trigger() returns and the check
    // below can report it.
    const LoopWatchdog watchdog("the error box to show and close");
    form->N1->trigger(); // returns once the box is closed

    // Checked first, so that a timeout is reported as such and not as an empty message text.
    QVERIFY2(!watchdog.fired(), watchdog.message());
    QCOMPARE(shown, QStringLiteral("out of window-system resources"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(boxParent, form.get());
    QVERIFY(form->isVisible());
}

void TestForm1::exitClosesWindow()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Gives the form some points, so that the count at the end can show that leaving does not
    // clear them.
    form->N1->trigger();
    form->N2->trigger();
    // Closing only hides the window: the form is still owned by the test, which goes on to read
    // its series and destroys it in cleanup().
    QVERIFY(!form->isVisible());
    QVERIFY(reported.isEmpty());
    QCOMPARE(form->Series1->count(), 45); // nothing else touched
}

// Supplies main() with a QApplication, which widgets need. The include after it brings in the code
// moc generates for a Q_OBJECT class defined in a source file, and has to follow the class.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
