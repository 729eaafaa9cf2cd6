// The form's text where none of its font's metric-compatible substitutes is
// installed. Run with a FONTCONFIG_FILE that holds a small set of fonts, a
// symbol font among them, and FP_EXPECTED_FAMILY naming the family the text
// must then be drawn in.

#include "window/FormFont.h"
#include "window/Unit1.h"

#include <fpchart/TChart.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QRawFont>
#include <QtTest>

class TestFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textHasItsLetters_data();
    void textHasItsLetters();
    void fallbackCoversLatinAndCyrillic();
};

void TestFonts::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        QSKIP("needs a FONTCONFIG_FILE with a small set of fonts");
    for (const char *family : {"Liberation Sans", "Arimo", "Arial"})
        QVERIFY2(!QFontDatabase::hasFamily(QString::fromLatin1(family)),
                 "the font set must not hold a metric-compatible substitute");
}

void TestFonts::textHasItsLetters_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("text");

    QTest::newRow("chart axis labels") << "Chart1"
                                       << "0.2 0.4 0.6 0.8 1 Sin(x) Series2";
    QTest::newRow("caption label") << "Label3"
                                   << "exp(-1/x) sqrt(i)*1/i";
    QTest::newRow("menu bar") << "MainMenu1"
                              << "График Выход";
}

void TestFonts::textHasItsLetters()
{
    QFETCH(QString, widget);
    QFETCH(QString, text);

    TForm1 form;
    auto *shown = form.findChild<QWidget *>(widget);
    QVERIFY(shown);
    const QFontInfo info(shown->font());
    QCOMPARE(info.family(), qEnvironmentVariable("FP_EXPECTED_FAMILY"));

    // The font actually loaded for the widget has a glyph for every letter.
    const QRawFont raw = QRawFont::fromFont(shown->font());
    QVERIFY(raw.isValid());
    for (const QChar c : text) {
        if (!c.isSpace())
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("no glyph for ") + c));
    }
}

void TestFonts::fallbackCoversLatinAndCyrillic()
{
    const QString family = latinCyrillicFallback();
    QCOMPARE(family, qEnvironmentVariable("FP_EXPECTED_FAMILY"));
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    QVERIFY(systems.contains(QFontDatabase::Latin));
    QVERIFY(systems.contains(QFontDatabase::Cyrillic));
    QVERIFY(!systems.contains(QFontDatabase::Symbol));
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
