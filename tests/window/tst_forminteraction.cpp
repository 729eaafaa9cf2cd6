// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The main window's charts under the user's hands: plot commands after a
// zoom, what assistive technology hears and focus order.

#include "window/Unit1.h"
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// Posts a synthetic wheel turn and returns once the chart has handled it, because sendEvent
// delivers at once. The angle is in eighths of a degree, 120 to a usual notch, so 360 stands for
// three notches.
void wheel(TChart &chart, QPoint pos, int angle)
{
    QWheelEvent event(QPointF(pos), QPointF(chart.mapToGlobal(pos)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
}

// The fixed format matters because QImage's comparison also looks at the format, not just at the
// pixels.
QImage picture(TChart *chart)
{
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each starts
// with a new, unzoomed form and leaves nothing to the next.
class TestFormInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void plotAfterZoomGivesFirstPicture_data();
    void plotAfterZoomGivesFirstPicture();
    void descriptionOncePerCommand();
    void tabOrderAndFocusFrame();

private:
    std::unique_ptr<TForm1> form;
};

void TestFormInteraction::init()
{
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Without an active window QApplication::focusWidget() is null, and the focus test reads it.
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
}

void TestFormInteraction::cleanup()
{
    form.reset();
}

// The numbers in the names do not run in step: N21 draws on Chart3 and N31 on Chart2.
void TestFormInteraction::plotAfterZoomGivesFirstPicture_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("chart");
    QTest::newRow("График") << QStringLiteral("N1") << QStringLiteral("Chart1");
    QTest::newRow("График 2") << QStringLiteral("N21") << QStringLiteral("Chart3");
    QTest::newRow("График 3") << QStringLiteral("N31") << QStringLiteral("Chart2");
}

void TestFormInteraction::plotAfterZoomGivesFirstPicture()
{
    QFETCH(QString, command);
    QFETCH(QString, chart);
    auto *action = form->findChild<QAction *>(command);
    auto *shown = form->findChild<TChart *>(chart);
    // findChild gives null for an unknown object name, so both are checked before use.
    QVERIFY(action && shown);
    action->trigger();
    const QImage first = picture(shown);

    // Zoom, pan and a box: the chart looks different.
    const QPoint centre = shown->plotRect().center();
    wheel(*shown, centre, 360);
    QTest::mousePress(shown, Qt::MiddleButton, {}, centre);
    QTest::mouseMove(shown, centre + QPoint(12, 7));
    QTest::mouseRelease(shown, Qt::MiddleButton, {}, centre + QPoint(12, 7));
    // Guards the last comparison: had the gestures changed nothing, equal pictures would prove
    // nothing.
    QVERIFY(picture(shown) != first);

    action->trigger();
    QVERIFY(shown->bottomAxis()->automatic());
    QCOMPARE(picture(shown), first);
}

void TestFormInteraction::descriptionOncePerCommand()
{
    // Empties the event queue first, so that texts from the start-up are not counted as answers to
    // the commands.
    QCoreApplication::processEvents();
    QMap<QString, QStringList> told;
    for (TChart *chart : {form->Chart1, form->Chart2, form->Chart3}) {
        connect(chart->interaction(), &fpchart::ChartInteraction::descriptionChanged, this,
                [&told, chart](const QString &text) { told[chart->objectName()] << text; });
    }
    // Back to back, as fast as a user cannot click.
    form->N1->trigger();
    form->N21->trigger();
    form->N31->trigger();
    QCoreApplication::processEvents();
    // The texts use the real minus sign, U+2212, which is easily mistaken for a hyphen in source.
    const QString minus(QChar(0x2212));
    // Comparing the whole list checks the count along with the wording: a second text for the
    // chart would fail here.
    QCOMPARE(told.value(QStringLiteral("Chart1")),
             QStringList {QStringLiteral("Sin(x): 45 points, x ") + minus
                          + QStringLiteral("6.38 … 6.38, y ") + minus
                          + QStringLiteral("0.9974 … 0.9974")});
    QCOMPARE(told.value(QStringLiteral("Chart3")),
             QStringList {QStringLiteral("Series2: 22 points, x 1 … 22, y 0.2132 … 1")});
    QCOMPARE(told.value(QStringLiteral("Chart2")),
             QStringList {QStringLiteral("Series3: 22 points, x 1 … 22, y 0.3679 … 0.9556")});

    // Run again, one per turn of the event loop: the same texts, so nothing new.
    for (QAction *action : {form->N1, form->N21, form->N31}) {
        action->trigger();
        QCoreApplication::processEvents();
    }
    int total = 0;
    for (const QStringList &texts : std::as_const(told))
        total += int(texts.size());
    // Three from the first round, one for each chart. A single repeat in the second round would
    // make it four.
    QCOMPARE(total, 3);
}

void TestFormInteraction::tabOrderAndFocusFrame()
{
    form->N1->trigger();
    const QImage start = picture(form->Chart1);
    form->Chart1->clearFocus();
    QCOMPARE(picture(form->Chart1), start); // no frame at start-up, focus or not

    form->Chart1->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), form->Chart1);
    QVERIFY(!form->Chart1->interaction()->focusFrameShown());
    // Chart1 has the focus already, so the list starts with its successor and ends with Chart1,
    // which proves the tab order closes into a ring.
    const QList<TChart *> order {form->Chart2, form->Chart3, form->Chart1};
    for (TChart *next : order) {
        // The key goes to whichever widget has the focus now, so each step depends on the one
        // before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QVERIFY(next->interaction()->focusFrameShown());
    }
    // Chart1 was reached last, by Tab, so its frame must show in the picture too.
    QVERIFY(picture(form->Chart1) != start);
    // The keys work on the chart with focus.
    QTest::keyClick(form->Chart1, Qt::Key_Plus);
    QVERIFY(!form->Chart1->bottomAxis()->automatic());
    QTest::keyClick(form->Chart1, Qt::Key_Home);
    QVERIFY(form->Chart1->bottomAxis()->automatic());
}

QTEST_MAIN(TestFormInteraction)
#include "tst_forminteraction.moc"
