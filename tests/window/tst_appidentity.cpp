// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// What the program tells the toolkit and the desktop about itself: name,
// version, desktop entry, and an icon that loads in every size it ships,
// carried by the main window in the sizes title bars draw, whose caption
// stays "Form1".

#include "window/AppIdentity.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <array>

namespace {

QList<QSize> expectedSizes()
{
    QList<QSize> sizes;
    for (const int n : std::array {EXPECTED_ICON_SIZES})
        sizes << QSize(n, n);
    return sizes;
}

QList<QSize> sorted(QList<QSize> sizes)
{
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    return sizes;
}

// Opaque pixels, and among them the red of the curve: a picture of the
// icon, not an empty or placeholder image.
void checkRendition(const QIcon &icon, QSize size)
{
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), size);
    int opaque = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 255)
                ++opaque;
            if (qAlpha(p) > 200 && qRed(p) > 180 && qGreen(p) < 100 && qBlue(p) < 100)
                ++red;
        }
    }
    QVERIFY2(opaque > size.width() * size.height() / 2, "the icon is mostly transparent");
    QVERIFY2(red > 0, "the icon shows no red curve");
}

} // namespace

class TestAppIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setApplicationIdentity(); }
    void namesTheProgram();
    void iconLoadsInEverySize();
    void windowCarriesTheIcon();
};

void TestAppIdentity::namesTheProgram()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("function-plots"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(EXPECTED_VERSION));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("function-plots"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(EXPECTED_APP_ID));
}

void TestAppIdentity::iconLoadsInEverySize()
{
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(sorted(icon.availableSizes()), expectedSizes());
    for (const QSize size : expectedSizes())
        checkRendition(icon, size);
}

void TestAppIdentity::windowCarriesTheIcon()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
    QVERIFY(form.windowHandle() != nullptr);
    const QIcon shown = form.windowHandle()->icon();
    QVERIFY(!shown.isNull());
    // The renditions title bars and task bars draw, not the launchers' large
    // ones, which would only be decoded and sent to the window system.
    QList<QSize> small;
    for (const QSize size : expectedSizes()) {
        if (size.width() <= 64)
            small << size;
    }
    QCOMPARE(sorted(shown.availableSizes()), small);
    for (const QSize size : small)
        checkRendition(shown, size);
    // On a screen of twice the density, twice the size.
    QCOMPARE(sorted(windowIcon(2.0).availableSizes()).last(), QSize(128, 128));
}

QTEST_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
