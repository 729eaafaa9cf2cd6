// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/FormFont.h"
#include "window/Unit1.h"

#include <fpchart/TChart.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QtTest>

#include <memory>
#include <optional>

// The program sets the form's fonts up on a thread while it starts; the form
// built at once after must still draw its text in the substitute, never in
// whatever the font configuration offers first for the missing family.
class TestFontPreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formBuiltWhileFontsAreReadUsesTheSubstitute();
};

void TestFontPreparation::formBuiltWhileFontsAreReadUsesTheSubstitute()
{
    // Nothing in this process has touched the font configuration yet, so the
    // form is built while the thread is still reading it.
    std::optional<FormFontPreparation> preparation;
    preparation.emplace();
    auto form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QString expected;
    for (const char *family : {"Liberation Sans", "Arimo", "Arial"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            expected = QString::fromLatin1(family);
            break;
        }
    }
    if (expected.isEmpty())
        QSKIP("needs one of the form font's metric-compatible substitutes (fonts-liberation2)");

    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(QFontInfo(form->font()).family(), expected);
    for (const QWidget *w : std::initializer_list<const QWidget *> {
             form->MainMenu1, form->Label1, form->Label2, form->Label3, form->Chart1})
        QCOMPARE(QFontInfo(w->font()).family(), expected);

    // Gone before the form: the thread is waited for, not left running.
    preparation.reset();
    form.reset();
}

QTEST_MAIN(TestFontPreparation)
#include "tst_fontpreparation.moc"
