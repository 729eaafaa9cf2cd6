// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The form's text where none of its font's metric-compatible substitutes is
// installed. Run with a FONTCONFIG_FILE that holds a small set of fonts, with
// FP_SYMBOL_FAMILY naming a symbol font among them that claims Latin and
// Cyrillic, FP_GENERIC_FAMILY the family the font configuration gives for
// sans serif, and FP_EXPECTED_FAMILY the family the text must be drawn in.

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

    // A symbol font without Cyrillic would be refused for that alone; this
    // one has every alphabet the form needs, so only the symbol rule can
    // keep it out.
    const QString symbol = qEnvironmentVariable("FP_SYMBOL_FAMILY");
    QVERIFY2(QFontDatabase::hasFamily(symbol), "FP_SYMBOL_FAMILY must name an installed family");
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(symbol);
    QVERIFY2(systems.contains(QFontDatabase::Latin) && systems.contains(QFontDatabase::Cyrillic)
                 && systems.contains(QFontDatabase::Symbol),
             "the symbol font must be one to Qt and claim Latin and Cyrillic too");

    // What the case is about: which family the generic sans serif gives.
    QFont generic(QStringLiteral("sans-serif"));
    generic.setStyleHint(QFont::SansSerif);
    const QString resolved = QFontInfo(generic).family();
    const QString wanted = qEnvironmentVariable("FP_GENERIC_FAMILY");
    QVERIFY2(resolved == wanted || resolved.startsWith(wanted + QLatin1String(" [")),
             qPrintable(QStringLiteral("sans serif is %1, not %2").arg(resolved, wanted)));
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
