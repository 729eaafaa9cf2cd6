// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The chart library's Qt help file as Qt Creator and Assistant use it:
// registered with Qt's help engine in a collection of its own, it must give
// its namespace, lead each name as code spells it (what Qt Creator's context
// help asks for) to the page and place that documents it, and serve those
// pages.
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString helpFile()
{
    return QStringLiteral(FP_QCH);
}

// Qt's form of a versioned namespace, as the README promises it: 1.0.0 is
// org.example.fpchart.100.
QString expectedNamespace()
{
    return QStringLiteral("org.example.fpchart.") + QStringLiteral(FP_VERSION).remove(u'.');
}

} // namespace

class TestHelpFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registers();
    void leadsToItsPage_data();
    void leadsToItsPage();
    void unknownNameLeadsNowhere();

private:
    QTemporaryDir dir;
    std::unique_ptr<QHelpEngineCore> engine;
};

void TestHelpFile::initTestCase()
{
    QVERIFY(dir.isValid());
    QCOMPARE(QHelpEngineCore::namespaceName(helpFile()), expectedNamespace());
    engine = std::make_unique<QHelpEngineCore>(dir.filePath(QStringLiteral("test.qhc")));
    engine->setReadOnly(false);
    QVERIFY2(engine->setupData(), qPrintable(engine->error()));
}

void TestHelpFile::registers()
{
    QVERIFY2(engine->registerDocumentation(helpFile()), qPrintable(engine->error()));
    QCOMPARE(engine->registeredDocumentations(), QStringList {expectedNamespace()});
    const QByteArray main = engine->fileData(
        QUrl(QStringLiteral("qthelp://%1/fpchart/index.html").arg(expectedNamespace())));
    QVERIFY(main.contains("fpchart is a chart component for Qt 6 Widgets programs"));
}

void TestHelpFile::leadsToItsPage_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("links");
    const auto row
        = [](const char *name, const char *id, const char *page, bool member, int links) {
              QTest::newRow(name) << QString::fromLatin1(id) << QString::fromLatin1(page) << member
                                  << links;
          };
    row("class", "TChart", "classTChart.html", false, 1);
    row("class in the namespace", "fpchart::ChartInteraction",
        "classfpchart_1_1ChartInteraction.html", false, 1);
    row("nested struct", "fpchart::ChartInteraction::Hit",
        "structfpchart_1_1ChartInteraction_1_1Hit.html", false, 1);
    row("member function", "TChart::plotRect", "classTChart.html", true, 1);
    row("setter in a group", "TChartAxis::setLabelsSeparation", "classTChartAxis.html", true, 1);
    // The help engine keeps one keyword per id: the first overload.
    row("overloads", "TFastLineSeries::addXY", "classTFastLineSeries.html", true, 1);
    row("signal", "TChart::changed", "classTChart.html", true, 1);
    row("free function", "fpchart::ChartExport::dataText", "namespacefpchart_1_1ChartExport.html",
        true, 1);
    row("field", "fpchart::Range::min", "structfpchart_1_1Range.html", true, 1);
}

void TestHelpFile::leadsToItsPage()
{
    QFETCH(QString, id);
    QFETCH(QString, page);
    QFETCH(bool, member);
    QFETCH(int, links);
    const QList<QHelpLink> found = engine->documentsForIdentifier(id);
    QCOMPARE(found.size(), links);
    for (const QHelpLink &link : found) {
        const QUrl url = link.url;
        QCOMPARE(url.scheme(), QStringLiteral("qthelp"));
        QCOMPARE(url.host(), expectedNamespace());
        QCOMPARE(url.path(), QStringLiteral("/fpchart/") + page);
        const QString text = QString::fromUtf8(engine->fileData(url));
        QVERIFY2(!text.isEmpty(), qPrintable(url.toString()));
        const QString name = id.section(QStringLiteral("::"), -1);
        if (member) {
            // The link's anchor is where the member's own documentation
            // starts, under a heading with its name.
            QVERIFY(url.hasFragment());
            const QRegularExpression place(
                QStringLiteral("id=\"%1\"[^\\n]*\\n(.*\\n){0,6}.*\\b%2\\b")
                    .arg(QRegularExpression::escape(url.fragment()),
                         QRegularExpression::escape(name)));
            QVERIFY2(text.contains(place), qPrintable(url.toString()));
        } else {
            QVERIFY(!url.hasFragment());
            QVERIFY2(text.contains(QStringLiteral("<title>fpchart: %1 ").arg(id)),
                     qPrintable(url.toString()));
        }
    }
}

void TestHelpFile::unknownNameLeadsNowhere()
{
    // Private parts of the component are not in the public documentation.
    for (const char *id : {"fpchart::ChartLayout", "TChart::Private", "TChart::attachSeries",
                           "fpchart::ChartAccess"}) {
        QVERIFY2(engine->documentsForIdentifier(QString::fromLatin1(id)).isEmpty(), id);
    }
}

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
