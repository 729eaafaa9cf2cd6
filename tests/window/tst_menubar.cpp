// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The form's menu bar of four plain commands under pointer and keyboard, on
// Qt's own styles and on one that draws no selection at all: the item the
// pointer rests on, or the one reached with Alt and the arrows, looks
// different and only that one; Enter runs it; and a click announces its
// item once, when the pointer arrives.

#include "window/MenuBarCommands.h"
#include "window/Unit1.h"
#include <fpchart/TChart.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QtTest>

#include <memory>

namespace {

/// A style whose menu-bar items look the same whatever their state.
class BlindStyle final : public QProxyStyle
{
public:
    BlindStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && element == CE_MenuBarItem) {
            QStyleOptionMenuItem plain = *item;
            plain.state &= ~(State_Selected | State_Sunken | State_HasFocus);
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QImage picture(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of `bar` that differs between two pictures of it.
QRect changed(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QPoint centre(QMenuBar *bar, QAction *action)
{
    return bar->actionGeometry(action).center();
}

// Through the window, as the platform moves the pointer, so that enter,
// leave and tracking events follow.
void moveTo(QWidget *w, QPoint pos)
{
    QTest::mouseMove(w->window()->windowHandle(), w->mapTo(w->window(), pos));
}

} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void selectionShows_data();
    void selectionShows();
    void highlightWhereTheStyleShowsNone();
    void clickAnnouncesItemOnce();
    void pressOnOneReleaseOnAnother();

private:
    void showForm();
    std::unique_ptr<TForm1> form;
    QMenuBar *bar = nullptr;
};

void TestMenuBar::init()
{
    // As the program sets it up.
    QApplication::setStyle(
        new MenuBarSelectionStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}

void TestMenuBar::cleanup()
{
    form.reset();
    bar = nullptr;
}

void TestMenuBar::showForm()
{
    form = std::make_unique<TForm1>();
    bar = form->MainMenu1;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());
    QTRY_VERIFY(form->isActiveWindow());
    // Park the pointer off the bar.
    moveTo(form->Chart2, QPoint(5, 5));
}

void TestMenuBar::selectionShows_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows") << QStringLiteral("Windows");
}

void TestMenuBar::selectionShows()
{
    QFETCH(QString, style);
    QApplication::setStyle(new MenuBarSelectionStyle(QStyleFactory::create(style)));
    showForm();
    const QImage rest = picture(bar);

    // The pointer on "График 2": that item changes, and nothing else.
    moveTo(bar, centre(bar, form->N21));
    QCOMPARE(bar->activeAction(), form->N21);
    const QImage hovered = picture(bar);
    const QRect where = changed(rest, hovered);
    QVERIFY2(!where.isEmpty(), "resting on an item changes nothing");
    QVERIFY2(bar->actionGeometry(form->N21).contains(where),
             qPrintable(QStringLiteral("the change reaches outside the item: %1,%2 %3x%4")
                            .arg(where.x())
                            .arg(where.y())
                            .arg(where.width())
                            .arg(where.height())));
    moveTo(form->Chart2, QPoint(5, 5));
    QTRY_COMPARE(picture(bar), rest);

    // Alt selects the first item, the arrow the next; Enter runs that one.
    QSignalSpy ran(form->N21, &QAction::triggered);
    QSignalSpy others(bar, &QMenuBar::triggered);
    QTest::keyClick(form.get(), Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(bar->activeAction(), form->N1);
    const QImage first = picture(bar);
    QVERIFY(bar->actionGeometry(form->N1).contains(changed(rest, first)));
    QVERIFY(!changed(rest, first).isEmpty());
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->activeAction(), form->N21);
    QCOMPARE(picture(bar), hovered);
    QTest::keyClick(bar, Qt::Key_Return);
    QCOMPARE(ran.count(), 1);
    QCOMPARE(others.count(), 1);
    QVERIFY(bar->activeAction() == nullptr);
    QCOMPARE(picture(bar), rest);
}

void TestMenuBar::highlightWhereTheStyleShowsNone()
{
    MenuBarSelectionStyle style(new BlindStyle); // outlives the window: widgets do not own styles
    QMainWindow window;
    QMenuBar *plain = window.menuBar();
    QAction *first = plain->addAction(QStringLiteral("График"));
    plain->addAction(QStringLiteral("Выход"));
    plain->setStyle(&style);
    window.resize(300, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage rest = picture(plain);
    moveTo(plain, centre(plain, first));
    QCOMPARE(plain->activeAction(), first);
    const QImage hovered = picture(plain);
    const QRect where = changed(rest, hovered);
    QVERIFY(!where.isEmpty());
    QVERIFY(plain->actionGeometry(first).contains(where));
    // In the palette's highlight.
    const QRect item = plain->actionGeometry(first);
    QCOMPARE(hovered.pixelColor(item.topLeft() + QPoint(1, 1)),
             plain->palette().color(QPalette::Highlight));
}

void TestMenuBar::clickAnnouncesItemOnce()
{
    showForm();
    // The menu bar announces an item as focused whenever it becomes
    // current, by way of its hovered() signal.
    QSignalSpy announced(bar, &QMenuBar::hovered);
    QSignalSpy ran(form->N21, &QAction::triggered);
    moveTo(bar, centre(bar, form->N21));
    QCOMPARE(announced.count(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, centre(bar, form->N21));
    QCOMPARE(ran.count(), 1);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().first().value<QAction *>(), form->N21);
    // A second click on the same item runs it again, and says nothing new.
    QTest::mouseClick(bar, Qt::LeftButton, {}, centre(bar, form->N21));
    QCOMPARE(ran.count(), 2);
    QCOMPARE(announced.count(), 1);
}

void TestMenuBar::pressOnOneReleaseOnAnother()
{
    showForm();
    QSignalSpy pressedOn(form->N21, &QAction::triggered);
    QSignalSpy releasedOn(form->N31, &QAction::triggered);
    moveTo(bar, centre(bar, form->N21));
    QTest::mousePress(bar, Qt::LeftButton, {}, centre(bar, form->N21));
    moveTo(bar, centre(bar, form->N31));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, centre(bar, form->N31));
    // As on any menu bar, the item under the release runs.
    QCOMPARE(pressedOn.count(), 0);
    QCOMPARE(releasedOn.count(), 1);
    // A press on a command and a release off the items runs nothing.
    QTest::mousePress(bar, Qt::LeftButton, {}, centre(bar, form->N21));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
    QCOMPARE(pressedOn.count(), 0);
    QCOMPARE(releasedOn.count(), 1);
}

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
