// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Where the window's frame goes on screens of every size: the arithmetic as a
// table, and the real form on a screen too small for its stored place.

#include "window/FrameFit.h"
#include "window/Unit1.h"

#include <fpchart/TChart.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

// One test feeds rectangles to the free function and needs no window. The other shows a real form
// and relies on the platform offering a screen of 800 x 600.
class TestFrameFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitFrame_data();
    void fitFrame();
    void formOnSmallScreen();
};

void TestFrameFit::fitFrame_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");

    // The right edge lies at 220 + 928 = 1148 and the lower one at 204 + 480 = 684. The rows below
    // place screens around these two limits.
    const QRect form(220, 204, 928, 480);
    QTest::newRow("fits: stays") << form << QRect(0, 0, 1280, 1024) << form;
    // Touching the edges counts as fitting, so nothing moves.
    QTest::newRow("fits exactly at both far edges") << form << QRect(220, 204, 928, 480) << form;
    QTest::newRow("panel at the top, still fits") << form << QRect(0, 32, 1280, 992) << form;
    QTest::newRow("panel at the top, frame under it")
        << form << QRect(0, 240, 1280, 784) << QRect(220, 240, 928, 480);
    // Moved to x 300, the frame ends at 1228, still inside the screen's 1280, so the width stays.
    QTest::newRow("dock at the left, frame under it")
        << form << QRect(300, 0, 980, 1024) << QRect(300, 204, 928, 480);
    // 1148 is one more than 1147, so x drops from 220 to 219.
    QTest::newRow("one pixel too far right")
        << form << QRect(0, 0, 1147, 1024) << QRect(219, 204, 928, 480);
    QTest::newRow("one pixel too far down")
        << form << QRect(0, 0, 1280, 683) << QRect(220, 203, 928, 480);
    // 3000 x 1700 device pixels at a scale factor of 3.
    QTest::newRow("1000 x 566: up and left")
        << form << QRect(0, 0, 1000, 566) << QRect(72, 86, 928, 480);
    // 1024 - 928 = 96 gives x. The lower edge, 684, is within 768, so y stays.
    QTest::newRow("1024 x 768: left only")
        << form << QRect(0, 0, 1024, 768) << QRect(96, 204, 928, 480);
    // The width is cut to 800 and x becomes 0, while the height still fits and y becomes 600 - 480
    // = 120.
    QTest::newRow("800 x 600: narrower than the frame")
        << form << QRect(0, 0, 800, 600) << QRect(0, 120, 800, 480);
    QTest::newRow("640 x 400: smaller both ways")
        << form << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
    // Coordinates may be negative: the frame moves to this screen's own left edge, -1280, not to
    // 0.
    QTest::newRow("screen left of the primary")
        << QRect(-1700, 204, 928, 480) << QRect(-1280, 0, 1280, 1024)
        << QRect(-1280, 204, 928, 480);
    QTest::newRow("stored left of and above the screen")
        << QRect(-50, -10, 928, 480) << QRect(0, 0, 1280, 1024) << QRect(0, 0, 928, 480);
    // An empty rectangle means no limits, and the stored place comes back unchanged.
    QTest::newRow("no screen known") << form << QRect() << form;
}

void TestFrameFit::fitFrame()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);

    // The leading :: is needed, since the test slot of the same name hides the free function here.
    QCOMPARE(::fitFrame(stored, available), placed);
}

void TestFrameFit::formOnSmallScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen, QRect(0, 0, 800, 600)); // set by the test's platform configuration

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QMargins frame = form.windowHandle()->frameMargins();
    // Polls, as the window system may apply the geometry some time after show(). The result is
    // that of the 800 x 600 row.
    QTRY_COMPARE(form.frameGeometry(), QRect(0, 120, 800, 480));
    // The frame's margins come out of the 800 x 480, so the client area is smaller by them.
    QCOMPARE(form.size(), QSize(800, 480).shrunkBy(frame));
    // The panels keep their designed places and sizes, all inside the window.
    QCOMPARE(form.Chart1->geometry(), QRect(208, 24, 225, 197));
    QCOMPARE(form.Chart2->geometry(), QRect(208, 244, 505, 157));
    QCOMPARE(form.Chart3->geometry(), QRect(496, 24, 217, 205));
    QCOMPARE(form.Label3->geometry(), QRect(200, 8, 57, 13));
    // Wide enough for the panels: nothing to scroll.
    const auto *scroll = qobject_cast<const QScrollArea *>(form.centralWidget());
    QVERIFY(scroll);
    // Chart2 stands for all panels: its right edge, 208 + 505 = 713, equals Chart3's, and its
    // lower edge, 244 + 157 = 401, is the lowest.
    QVERIFY(scroll->viewport()->rect().contains(form.Chart2->geometry()));
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
}

QTEST_MAIN(TestFrameFit)
#include "tst_framefit.moc"
