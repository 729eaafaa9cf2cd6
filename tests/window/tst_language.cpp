// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The program speaks Russian whatever the desktop's language. ctest runs this
// under the C, German and English locales; nothing here makes the locale
// Russian before the program's own set-up does.

#include "window/DialogTitles.h"
#include "window/ErrorReporter.h"
#include "window/FileDialogFormats.h"
#include "window/Translations.h"
#include "window/Unit1.h"
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QImage picture(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Collects the captions of the buttons that show when the dialog does, with their & marks kept.
// Sorting makes the result independent of the order in which findChildren meets the buttons, which
// may differ from what is seen on screen.
QStringList buttonTexts(const QWidget &dialog)
{
    QStringList texts;
    for (const QAbstractButton *b : dialog.findChildren<QAbstractButton *>()) {
        if (b->isVisibleTo(&dialog) && !b->text().isEmpty())
            texts << b->text();
    }
    texts.sort();
    return texts;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and here they share one form.
// initTestCase builds it before the translations go in and records a picture, then switches the
// language; everything after it sees the translated program. A new test must leave Chart1 as it
// found it, or chartPicturesStayTheSame fails.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void qtDialogsSpeakRussian();
    void accessibleTextsAreRussian();
    void programTextsAreRussian();
    void chartPicturesStayTheSame();
    void messageBoxTitleFits();
    void fileDetailsInRussian();
    void desktopLanguage_data();
    void desktopLanguage();

private:
    std::unique_ptr<TForm1> form;
    // Chart1 as drawn before the translations were installed, kept for chartPicturesStayTheSame.
    QImage chartBefore;
};

void TestLanguage::initTestCase()
{
    // The test is worth something only where the desktop is not Russian.
    const QString lang = qEnvironmentVariable("LANG");
    QVERIFY2(!lang.startsWith(QLatin1String("ru")), qPrintable(lang));
    // LANG alone does not decide the locale, as LC_ALL or another variable may override it, so
    // Qt's own view is checked as well.
    QVERIFY(QLocale().language() != QLocale::Russian);

    // The form is made before the translations on purpose: its widgets must pick up the new
    // language while they live, not just when they are built.
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->N1->trigger();
    // A chart whose menu was built before keeps up with the language.
    form->Chart2->interaction()->openContextMenu(form->Chart2->mapToGlobal(QPoint(40, 40)));
    // Opening it once was enough to have the menu built with the texts of the old language;
    // programTextsAreRussian later expects Russian ones in it.
    form->Chart2->interaction()->contextMenu()->close();
    // Must come before the translations below, or the comparison would have nothing untranslated
    // to go by.
    chartBefore = picture(form->Chart1);

    installTranslations(*qApp);
    keepDialogTitlesWhole(*qApp);
    formatFileDialogsInDefaultLocale(*qApp);
    QCoreApplication::processEvents(); // the language change reaches the widgets
}

void TestLanguage::qtDialogsSpeakRussian()
{
    // The same default locale was checked not to be Russian in initTestCase, so this shows that
    // the set-up changed it.
    QCOMPARE(QLocale().language(), QLocale::Russian);
    // The desktop's file dialog would speak the desktop's language.
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));

    QFileDialog files(form.get(), QStringLiteral("Сохранить изображение"));
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.show();
    QStringList labels;
    for (const QLabel *l : files.findChildren<QLabel *>())
        labels << l->text();
    // The & marks the access key and is part of the label's text, so it has to be in the expected
    // string. On failure all labels found are printed.
    QVERIFY2(labels.contains(QStringLiteral("&Имя файла:")), qPrintable(labels.join(u'|')));
    QVERIFY2(buttonTexts(files).contains(QStringLiteral("&Сохранить")),
             qPrintable(buttonTexts(files).join(u'|')));
    // Looks the question up by context and English source text, without having to provoke it in
    // the dialog. The source string must match Qt's letter for letter, line break included, or the
    // English comes back.
    QCOMPARE(
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(QStringLiteral("Chart1.png")),
        QStringLiteral("Chart1.png уже существует.\nЗаменить его?"));
    files.close();

    QMessageBox question(QMessageBox::Warning, QString(), QString(),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, form.get());
    question.show();
    // The expected order is that of the sort, not of the screen: & comes before the Cyrillic
    // letters, so the two captions with an access key lead.
    QCOMPARE(
        buttonTexts(question),
        (QStringList {QStringLiteral("&Да"), QStringLiteral("&Нет"), QStringLiteral("Отмена")}));
    question.close();

    // Declared before the dialog, which keeps a pointer to it, so it is destroyed after the
    // dialog.
    QPrinter printer;
    QPrintDialog print(&printer, form.get());
    QCOMPARE(print.windowTitle(), QStringLiteral("Печать"));
    QVERIFY2(buttonTexts(print).contains(QStringLiteral("&Печать")),
             qPrintable(buttonTexts(print).join(u'|')));
}

void TestLanguage::accessibleTextsAreRussian()
{
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes, form.get());
    box.show();
    QAbstractButton *yes = box.button(QMessageBox::Yes);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(yes);
    QVERIFY(button && button->actionInterface());
    // The accessible name is the caption without its access key mark: &Да is told as Да.
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Да"));
    QCOMPARE(
        button->actionInterface()->localizedActionName(QAccessibleActionInterface::pressAction()),
        QStringLiteral("Нажать"));

    // The menu bar's items are named by their captions.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form->MainMenu1);
    QVERIFY(bar && bar->childCount() == 4);
    // Children count from 0, so 1 is the second menu item.
    QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("График 2"));

    // What the charts tell of their points comes from the chart component,
    // with Russian's three plural forms.
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(form->Chart1);
    QVERIFY(chart);
    // Depends on initTestCase having run N1, which gave Chart1 its 45 points. 45 takes the form
    // used for numbers ending in 5.
    QVERIFY2(
        chart->text(QAccessible::Description).startsWith(QStringLiteral("Sin(x): 45 точек, x ")),
        qPrintable(chart->text(QAccessible::Description)));
    // A chart of its own, so that the series added below do not touch the form's charts. It is
    // never shown: the description can be read all the same.
    TChart counts;
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(&counts);
    QVERIFY(described);
    QCOMPARE(described->text(QAccessible::Description), QStringLiteral("нет рядов данных"));
    // The form follows the last digits: 1 and 21 take точка, 3 and 22 take точки, 5 takes точек.
    // 11 is the trap, as it ends in 1 and yet takes точек. 0 has a wording of its own, with no
    // number.
    const std::pair<int, const char *> plurals[] = {
        {0, "нет точек"}, {1, "1 точка"},   {3, "3 точки"},   {5, "5 точек"},
        {11, "11 точек"}, {21, "21 точка"}, {22, "22 точки"},
    };
    QStringList expected;
    for (const auto &[n, words] : plurals) {
        auto *s = new TFastLineSeries(&counts);
        // The title carries the number, so each series can be found again in the chart's one
        // description.
        s->setTitle(QStringLiteral("S%1").arg(n));
        s->setParentChart(&counts);
        // The points lie at x = 0 to n - 1, which the ranges set further down rely on.
        for (int i = 0; i < n; ++i)
            s->addXY(i, i);
        expected << QStringLiteral("S%1: ").arg(n) + QString::fromUtf8(words);
    }
    const QString text = described->text(QAccessible::Description);
    // Looks for each part anywhere in the text, so neither the order of the series nor what
    // follows the counts matters here.
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
    // Zoomed past the first point of each: how many are in view, of all.
    counts.bottomAxis()->setRange(0.5, 100);
    // The view starts at 0.5, so each series loses just its point at x = 0: 20 of 21 and 21 of 22
    // remain, and S1, whose single point that was, has none in view. The noun now follows the
    // total: из 21 точки, but из 22 точек.
    const QString zoomed = described->text(QAccessible::Description);
    for (const char *part :
         {"S21: в видимой области 20 из 21 точки, x ", "S22: в видимой области 21 из 22 точек, x ",
          "S1: 1 точка, вне видимой области"})
        QVERIFY2(zoomed.contains(QString::fromUtf8(part)),
                 qPrintable(QString::fromUtf8(part) + QStringLiteral(" in ") + zoomed));
    // A series wholly outside the view.
    counts.bottomAxis()->setRange(100, 200);
    // The largest x of all is 21, from S22, so nothing reaches a view that starts at 100.
    QVERIFY2(
        described->text(QAccessible::Description).contains(QStringLiteral("вне видимой области")),
        qPrintable(described->text(QAccessible::Description)));
}

void TestLanguage::programTextsAreRussian()
{
    form->Chart2->interaction()->openContextMenu(form->Chart2->mapToGlobal(QPoint(40, 40)));
    QMenu *menu = form->Chart2->interaction()->contextMenu();
    QVERIFY(menu);
    QStringList captions;
    // Separators are actions too, but have no caption to compare.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            captions << action->text();
    }
    // Closed before the comparison, because a failing QCOMPARE returns at once and would leave the
    // menu open.
    menu->close();
    QCOMPARE(
        captions,
        (QStringList {QStringLiteral("Сбросить масштаб"), QStringLiteral("Шаг назад"),
                      QStringLiteral("Шаг вперёд"), QStringLiteral("Копировать изображение"),
                      QStringLiteral("Сохранить изображение…"), QStringLiteral("Копировать данные"),
                      QStringLiteral("Сохранить данные…"), QStringLiteral("Печать…")}));

    // Why a save failed, in Russian words, not in the C library's English.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Static because the lambda below has no captures: it can use a static local by name, but not
    // an ordinary one. The value is assigned separately, since an initialiser would run only once.
    static QString missing;
    // The folder нет is never created inside the temporary one, so the save has to fail for want
    // of a folder.
    missing = dir.filePath(QStringLiteral("нет/Chart2.csv"));
    // Stands in for the file dialog and answers with the path above, so the save runs without
    // anyone choosing a name.
    fpchart::ChartInteraction::setFileNameProvider([](QWidget *, const QString &, const QString &,
                                                      const QString &,
                                                      QString *) { return missing; });
    form->Chart2->interaction()->openContextMenu(form->Chart2->mapToGlobal(QPoint(40, 40)));
    menu = form->Chart2->interaction()->contextMenu();
    QVERIFY(menu);
    menu->findChild<QAction *>(QStringLiteral("saveData"))->trigger();
    // Takes the test's provider out again, so that it does not answer for later saves.
    fpchart::ChartInteraction::setFileNameProvider(nullptr);
    QMessageBox *box = nullptr;
    // The error box is looked for after trigger() has returned, so it must be shown without
    // waiting for an answer. It is known by its object name, not by its title, which is itself
    // under test.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("chartSaveError") && w->isVisible())
            box = qobject_cast<QMessageBox *>(w);
    }
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Не удалось сохранить"));
    QCOMPARE(box->text(),
             QStringLiteral("Не удалось сохранить «%1»:\nТакой папки нет.").arg(missing));
    box->close();

    QString message;
    try {
        // An int is not a std::exception and brings no text with it, so the general message has to
        // be used.
        throw 42;
    } catch (...) {
        // Called inside the handler, as only there is an exception current.
        message = currentExceptionMessage();
    }
    QCOMPARE(message, QStringLiteral("Произошла неизвестная ошибка."));

    // Why a sample file cannot be shown.
    TFastLineSeries series;
    // Has to come before the call that warns. The pattern accepts any text, but the test also
    // fails if no warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    // The file x.raw is not there, yet the error expected below is about the step: a step of 0 is
    // reported first.
    QVERIFY(!series.openSampleFile(QStringLiteral("x.raw"), TFastLineSeries::SampleFormat::Float64,
                                   0, 0));
    QCOMPARE(series.errorString(), QStringLiteral("Шаг по X должен быть конечным и больше 0"));
    QTemporaryDir samples;
    const QString odd = samples.filePath(QStringLiteral("odd.raw"));
    QFile oddFile(odd);
    // Five bytes are one 4-byte Float32 sample and one byte over, so the size is not a multiple of
    // 4.
    QVERIFY(oddFile.open(QIODevice::WriteOnly) && oddFile.write("12345") == 5);
    // Closing writes the buffered bytes out, so that the series finds a file of five bytes and not
    // an empty one.
    oddFile.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    QVERIFY(!series.openSampleFile(odd, TFastLineSeries::SampleFormat::Float32));
    QCOMPARE(series.errorString(),
             QStringLiteral("Размер «%1» не кратен размеру отсчёта").arg(odd));

    // The menu bar and the stored layout stay as they are.
    QStringList bar;
    for (const QAction *action : form->MainMenu1->actions())
        bar << action->text();
    QCOMPARE(bar,
             (QStringList {QStringLiteral("График"), QStringLiteral("График 2"),
                           QStringLiteral("График 3"), QStringLiteral("Выход")}));
    // The form's title is stored layout, not a text to translate.
    QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
}

// Compares with the picture from initTestCase. The tests in between open menus on Chart2 or use a
// chart of their own, so a difference here comes from the language.
void TestLanguage::chartPicturesStayTheSame()
{
    // Axis labels carry decimal points, which a Russian locale would write
    // as commas: the picture must not change with the language.
    QCOMPARE(picture(form->Chart1), chartBefore);
}

void TestLanguage::messageBoxTitleFits()
{
    // The file dialog's question about a short file name under its long title.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Сохранить изображение"),
                    QStringLiteral("a.png уже существует.\nЗаменить его?"),
                    QMessageBox::Yes | QMessageBox::No, form.get());
    box.show();
    // Measures with the font Qt uses for the title bars of MDI subwindows, in bold.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    // Room for the title, and for an icon and three buttons on a title bar
    // as high as the title's text at least, with some space around them.
    const int room = title + 5 * QFontMetrics(bold).height();
    // Of the five text heights in the room, four are for the icon and the three buttons and one is
    // for the space around them.
    QVERIFY2(
        box.width() >= room,
        qPrintable(QStringLiteral("%1 px wide for a title of %2 px").arg(box.width()).arg(title)));
    // Again after the box lays itself out anew.
    QEvent change(QEvent::LanguageChange);
    // Handled before sendEvent returns, so the width can be checked straight away. It must hold
    // after a new layout, not just after the first show.
    QCoreApplication::sendEvent(&box, &change);
    QVERIFY(box.width() >= room);
}

void TestLanguage::fileDetailsInRussian()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("a.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sixteen bytes, the size awaited and compared below.
    file.write("an older picture");
    file.close();

    QFileDialog dialog(form.get(), QStringLiteral("Сохранить изображение"), dir.path());
    dialog.show();
    QAbstractProxyModel *shown = dialog.proxyModel();
    // The test sets no proxy model itself, so one must have been put on the dialog by the set-up
    // in initTestCase.
    QVERIFY(shown);
    auto *files = qobject_cast<QFileSystemModel *>(shown->sourceModel());
    QVERIFY(files);
    QModelIndex name;
    // QFileSystemModel reads folders in the background, so the row and its size may appear late.
    // Each poll looks the index up afresh, and the size is asked of the source model, which needs
    // the index mapped back.
    QTRY_VERIFY((name = shown->mapFromSource(files->index(file.fileName()))).isValid()
                && files->size(shown->mapToSource(name)) == 16);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Columns of the file system model: 1 is the size and 3 the time of the last change. The
    // expected texts come from QLocale itself, so the test does not depend on how a Qt release
    // words them.
    QCOMPARE(name.siblingAtColumn(1).data().toString(), russian.formattedDataSize(16));
    QCOMPARE(name.siblingAtColumn(3).data().toString(),
             russian.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
    dialog.close();
}

// The columns stand in order of precedence: LANGUAGE, LC_ALL, LC_MESSAGES, LANG. An empty string
// is a variable with no say, and the next one decides.
void TestLanguage::desktopLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("russian");

    QTest::newRow("LANG ru") << ""
                             << ""
                             << ""
                             << "ru_RU.UTF-8" << true;
    QTest::newRow("LANG de") << ""
                             << ""
                             << ""
                             << "de_DE.UTF-8" << false;
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << "" << false;
    QTest::newRow("C") << ""
                       << ""
                       << ""
                       << "C" << false;
    // LC_ALL decides although LANG is Russian.
    QTest::newRow("LC_ALL over LANG") << ""
                                      << "en_US.UTF-8"
                                      << ""
                                      << "ru_RU.UTF-8" << false;
    // The reverse case: LC_MESSAGES makes it Russian over a German LANG.
    QTest::newRow("LC_MESSAGES over LANG") << ""
                                           << ""
                                           << "ru_RU.UTF-8"
                                           << "de_DE.UTF-8" << true;
    // LANGUAGE is a list parted by colons. Its first entry counts, so Russian in second place is
    // not enough.
    QTest::newRow("LANGUAGE first") << "en:ru"
                                    << ""
                                    << ""
                                    << "ru_RU.UTF-8" << false;
    QTest::newRow("LANGUAGE ru") << "ru:en"
                                 << ""
                                 << ""
                                 << "de_DE.UTF-8" << true;
    // gettext ignores LANGUAGE under the C locale.
    QTest::newRow("LANGUAGE under C") << "ru"
                                      << ""
                                      << ""
                                      << "C.UTF-8" << false;
    // The code rue begins with ru, so comparing the first two letters would take it for Russian.
    QTest::newRow("Rusyn is not Russian") << ""
                                          << ""
                                          << ""
                                          << "rue_UA.UTF-8" << false;
}

void TestLanguage::desktopLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(bool, russian);
    // The values are passed as arguments, so the rows need not change the environment of the
    // running test.
    QCOMPARE(desktopSpeaksRussian(language, lcAll, lcMessages, lang), russian);
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
