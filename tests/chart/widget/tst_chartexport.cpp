// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Getting a chart out: pictures compared with what the screen shows, data
// read back bit for bit, and saves that fail leaving nothing behind.

#include <fpchart/ChartExport.h>
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace fpchart;

namespace {

bool isRed(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}

int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += isRed(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// Share of the red pixels of \a reference that \a image has red within one
// pixel: vector renderers antialias the same line a little differently.
double redCoverage(const QImage &reference, const QImage &image)
{
    int red = 0;
    int matched = 0;
    for (int y = 1; y + 1 < reference.height(); ++y) {
        for (int x = 1; x + 1 < reference.width(); ++x) {
            if (!isRed(reference.pixel(x, y)))
                continue;
            ++red;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = isRed(image.pixel(x + dx, y + dy));
            }
            matched += near ? 1 : 0;
        }
    }
    return red == 0 ? 0 : double(matched) / red;
}

// Share of pixels that differ clearly (text and antialiasing aside).
double differingShare(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64
                || std::abs(qBlue(p) - qBlue(q)) > 64)
                ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QImage pdfPage(const QString &pdf, int dpi, const QString &outBase)
{
    QProcess run;
    run.start(tool("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
               QStringLiteral("-singlefile"), pdf, outBase});
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return {};
    return QImage(outBase + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QString fileNameAnswer;
QString answerFileName(QWidget *, const QString &, const QString &, const QString &, QString *)
{
    return fileNameAnswer;
}

QAction *menuAction(TChart &chart, int index)
{
    chart.interaction()->openContextMenu(chart.mapToGlobal(QPoint(50, 50)));
    QList<QAction *> items;
    for (QAction *a : chart.interaction()->contextMenu()->actions()) {
        if (!a->isSeparator())
            items << a;
    }
    return items.value(index);
}

QMessageBox *saveErrorBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("chartSaveError") && w->isVisible())
            return qobject_cast<QMessageBox *>(w);
    }
    return nullptr;
}

} // namespace

class TestChartExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pngMatchesScreen_data();
    void pngMatchesScreen();
    void svgRendersLikeScreen();
    void svgCarriesReducedPolyline();
    void pdfIsVectorWithText();
    void printFillsPage();
    void dataParsesBack_data();
    void dataParsesBack();
    void copyToClipboard();
    void saveThroughMenu_data();
    void saveThroughMenu();
    void saveFailureShowsReason_data();
    void saveFailureShowsReason();
    void saveReplacesWholeFile();

private:
    std::unique_ptr<TChart> chart;
    TFastLineSeries *series = nullptr;
    QTemporaryDir dir;
};

void TestChartExport::init()
{
    chart = std::make_unique<TChart>();
    chart->setObjectName(QStringLiteral("Chart1"));
    chart->resize(300, 220);
    auto *caption = new QLabel(QStringLiteral("sin(x)"), chart.get());
    caption->setGeometry(72, 8, 40, 13);
    series = new TFastLineSeries(chart.get());
    series->setTitle(QStringLiteral("Sin(x)"));
    series->setSeriesColor(Qt::red);
    QPen pen = series->linePen();
    pen.setColor(Qt::red);
    series->setLinePen(pen);
    series->setParentChart(chart.get());
    for (int i = -22; i <= 22; ++i)
        series->addXY(i * 0.29, std::sin(i * 0.29));
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    QVERIFY(dir.isValid());
}

void TestChartExport::cleanup()
{
    ChartInteraction::setFileNameProvider(nullptr);
    while (QMessageBox *box = saveErrorBox())
        box->close();
    chart.reset();
}

void TestChartExport::pngMatchesScreen_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
}

void TestChartExport::pngMatchesScreen()
{
    QFETCH(double, ratio);
    const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (ratio == 1.0) {
        // The file itself is at the screen's ratio.
        QImage png;
        QVERIFY(
            png.loadFromData(ChartExport::imageData(*chart, ChartExport::ImageFormat::Png), "PNG"));
        QCOMPARE(png.size(), chart->size() * chart->devicePixelRatioF());
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), shown);
    }
    // The readout's mark is not part of the picture.
    QTest::mouseMove(chart.get(), QPoint(1, 1));
    QTest::mouseMove(
        chart.get(),
        QPointF(chart->bottomAxis()->mapToPixel(0.0), chart->leftAxis()->mapToPixel(0.0))
            .toPoint());
    QVERIFY(chart->interaction()->markedPoint());
    const QImage image = ChartExport::image(*chart, ratio);
    QCOMPARE(image.size(), (QSizeF(chart->size()) * ratio).toSize());
    if (ratio == 1.0) {
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), shown);
    } else {
        const QImage down
            = image.scaled(chart->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
        QVERIFY(redCoverage(shown, down) > 0.9);
    }
}

void TestChartExport::svgRendersLikeScreen()
{
    const QByteArray svg = ChartExport::imageData(*chart, ChartExport::ImageFormat::Svg);
    QVERIFY(svg.contains("<svg"));
    // Text as text: the caption and the tick labels are searchable.
    QVERIFY(svg.contains(">sin(x)<") || svg.contains("sin(x)"));
    QVERIFY(svg.contains("<text"));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage drawn(chart->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(chart->size())));
    painter.end();
    const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Hairlines on whole pixels come out as two half-covered pixels in a
    // vector rendering; everything else matches.
    QVERIFY2(differingShare(shown, drawn) < 0.08,
             qPrintable(QString::number(differingShare(shown, drawn))));
    QVERIFY(redPixels(shown) > 100);
    QVERIFY2(redCoverage(shown, drawn) > 0.9,
             qPrintable(QString::number(redCoverage(shown, drawn))));
}

void TestChartExport::svgCarriesReducedPolyline()
{
    // Far more points than columns: the drawing holds the reduced line.
    series->clear();
    for (int i = 0; i < 400000; ++i)
        series->addXY(i, std::sin(i * 0.001) + (i % 7) * 0.01);
    const QByteArray svg = ChartExport::imageData(*chart, ChartExport::ImageFormat::Svg);
    QVERIFY2(svg.size() < 200000, qPrintable(QString::number(svg.size())));
    QSvgRenderer renderer(svg);
    QImage drawn(chart->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(chart->size())));
    painter.end();
    QVERIFY(redPixels(drawn) > 200);
}

void TestChartExport::pdfIsVectorWithText()
{
    const QByteArray pdf = ChartExport::imageData(*chart, ChartExport::ImageFormat::Pdf);
    QVERIFY(pdf.startsWith("%PDF-"));
    if (tool("pdftoppm").isEmpty() || tool("pdftotext").isEmpty())
        QSKIP("pdftoppm and pdftotext (poppler-utils) are not installed");
    const QString file = dir.filePath(QStringLiteral("chart.pdf"));
    QString error;
    QVERIFY2(ChartExport::writeFile(file, pdf, &error), qPrintable(error));

    const QImage page = pdfPage(file, 96, dir.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    QVERIFY(std::abs(page.width() - chart->width()) <= 1);
    QVERIFY(std::abs(page.height() - chart->height()) <= 1);
    const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(redCoverage(shown, page) > 0.8, qPrintable(QString::number(redCoverage(shown, page))));

    QProcess text;
    text.start(tool("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(words.contains(QStringLiteral("sin(x)")), qPrintable(words));
    for (const QString &label : chart->leftAxis()->labelTexts())
        QVERIFY2(words.contains(label), qPrintable(label));
}

void TestChartExport::printFillsPage()
{
    if (tool("pdftoppm").isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    const QString file = dir.filePath(QStringLiteral("print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    ChartExport::print(*chart, printer);

    const QImage page = pdfPage(file, 50, dir.filePath(QStringLiteral("printed")));
    QVERIFY(!page.isNull());
    // The chart's panel spans the printable width, 190 of 210 mm.
    int left = page.width();
    int right = -1;
    int reds = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (qGray(p) < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            reds += isRed(p) ? 1 : 0;
        }
    }
    const double printable = page.width() * 190.0 / 210.0;
    QVERIFY2(right - left + 1 >= printable - 3 && right - left + 1 <= printable + 2,
             qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(page.width())));
    QVERIFY(reds > 100);
}

void TestChartExport::dataParsesBack_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::newRow("copied: tabs") << QChar(QLatin1Char('\t'));
    QTest::newRow("saved: CSV") << QChar(QLatin1Char(','));
}

void TestChartExport::dataParsesBack()
{
    QFETCH(QChar, separator);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    auto *odd = new TFastLineSeries(chart.get());
    odd->setTitle(QStringLiteral("odd, \"quoted\""));
    odd->setParentChart(chart.get());
    const std::pair<double, double> specials[] = {
        {-1e308, std::numeric_limits<double>::denorm_min()}, {-0.0, 0.1 + 0.2}, {0.87, nan},
        {5e-324, -std::numeric_limits<double>::max()},       {1e308, -0.0},
    };
    for (const auto &[x, y] : specials)
        odd->addXY(x, y);

    const QString text = ChartExport::dataText(*chart, separator);
    QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString()); // ends with a line break
    const QString header = separator == QLatin1Char(',')
        ? QStringLiteral("X,Sin(x),X,\"odd, \"\"quoted\"\"\"")
        : QStringLiteral("X\tSin(x)\tX\todd, \"quoted\"");
    QCOMPARE(lines.takeFirst(), header);
    QCOMPARE(lines.size(), 45);

    const QList<TFastLineSeries *> all {series, odd};
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList cells = lines[row].split(separator);
        QCOMPARE(cells.size(), 4);
        for (int s = 0; s < 2; ++s) {
            const TFastLineSeries *from = all[s];
            if (row >= from->count()) {
                QVERIFY(cells[2 * s].isEmpty() && cells[2 * s + 1].isEmpty());
                continue;
            }
            for (int c = 0; c < 2; ++c) {
                const QByteArray cell = cells[2 * s + c].toLatin1();
                double value = 0;
                const auto [end, ec] = std::from_chars(cell.begin(), cell.end(), value);
                QVERIFY2(ec == std::errc() && end == cell.end(), cell.constData());
                const double expected = c == 0 ? from->xValue(row) : from->yValue(row);
                if (std::isnan(expected))
                    QVERIFY(std::isnan(value));
                else
                    QCOMPARE(std::bit_cast<std::uint64_t>(value),
                             std::bit_cast<std::uint64_t>(expected));
            }
        }
    }
    QCOMPARE(ChartExport::roundTripText(0.87), QStringLiteral("0.87"));
    QCOMPARE(ChartExport::roundTripText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

void TestChartExport::copyToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    menuAction(*chart, 5)->trigger(); // "Copy data"
    QCOMPARE(clipboard->text(), ChartExport::dataText(*chart, QLatin1Char('\t')));
    menuAction(*chart, 3)->trigger(); // "Copy image"
    QCOMPARE(clipboard->image().convertToFormat(QImage::Format_RGB32),
             chart->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void TestChartExport::saveThroughMenu_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");

    QTest::newRow("PNG") << 4 << QStringLiteral("c.png") << QByteArray("\x89PNG");
    QTest::newRow("SVG") << 4 << QStringLiteral("c.svg") << QByteArray("<?xml");
    QTest::newRow("PDF") << 4 << QStringLiteral("c.PDF") << QByteArray("%PDF-");
    QTest::newRow("no suffix: the filter's") << 4 << QStringLiteral("c") << QByteArray("\x89PNG");
    QTest::newRow("CSV") << 6 << QStringLiteral("d.csv") << QByteArray("X,Sin(x)\n-6.38,");
}

void TestChartExport::saveThroughMenu()
{
    QFETCH(int, item);
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    fileNameAnswer = dir.filePath(name);
    ChartInteraction::setFileNameProvider(answerFileName);
    menuAction(*chart, item)->trigger();
    QFile file(QFileInfo(name).suffix().isEmpty() ? fileNameAnswer + QStringLiteral(".png")
                                                  : fileNameAnswer);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QVERIFY(file.readAll().startsWith(start));
    QVERIFY(!saveErrorBox());
}

void TestChartExport::saveFailureShowsReason_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("unwritable folder") << QStringLiteral("locked");
    QTest::newRow("folder that is a file") << QStringLiteral("plain");
    QTest::newRow("missing folder") << QStringLiteral("missing");
}

void TestChartExport::saveFailureShowsReason()
{
    QFETCH(QString, where);
    QString folder = dir.filePath(where);
    if (where == QLatin1String("locked")) {
        if (geteuid() == 0) {
            // Permissions do not bind root; a kernel file system still refuses.
            folder = QStringLiteral("/proc");
        } else {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        }
    } else if (where == QLatin1String("plain")) {
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    for (int item : {4, 6}) {
        fileNameAnswer = folder + QStringLiteral("/chart.png");
        ChartInteraction::setFileNameProvider(answerFileName);
        menuAction(*chart, item)->trigger();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = saveErrorBox()));
        // The file and the system's reason, and the program goes on.
        QVERIFY2(box->text().contains(QDir::toNativeSeparators(fileNameAnswer)),
                 qPrintable(box->text()));
        const QString reason = box->text().section(QLatin1Char('\n'), 1);
        QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(box->text()));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        box->close();
        QTRY_VERIFY(!saveErrorBox());
    }
    QVERIFY(!QFile::exists(fileNameAnswer));
    if (where == QLatin1String("locked") && geteuid() != 0) {
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    QVERIFY(chart->isVisible());
}

void TestChartExport::saveReplacesWholeFile()
{
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("replace")));
    const QString folder = dir.filePath(QStringLiteral("replace"));
    const QString file = folder + QStringLiteral("/old.csv");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    QString error;
    QVERIFY(ChartExport::writeFile(file, "short\n", &error));
    QFile now(file);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), QByteArray("short\n"));
    // Nothing but the file itself is left in its folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("old.csv")});
}

QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
