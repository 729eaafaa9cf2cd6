// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Getting a chart out: pictures compared with what the screen shows and
// with what third-party readers make of them, data read back bit for bit and
// by Python's csv module, saves through the real file dialog, and saves that
// fail (on a real full, read-only or forbidden file system, or killed half
// way) leaving the target exactly as it was.

#include <fpchart/ChartExport.h>
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace fpchart;

namespace {

// Tells the test's red line from everything else. Pure red (255, 0, 0) counts. Red covering half
// of a white pixel gives about (255, 128, 128) and does not, since green and blue must stay below
// 90.
bool isRed(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}

// Guards the coverage checks: a picture in which the line was not drawn at all has few or no such
// pixels, so the tests ask for a minimum count.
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
    // The outermost ring is left out so that x + dx and y + dy stay inside the reference. The
    // other picture is read at the same coordinates and so should be of the same size.
    for (int y = 1; y + 1 < reference.height(); ++y) {
        for (int x = 1; x + 1 < reference.width(); ++x) {
            if (!isRed(reference.pixel(x, y)))
                continue;
            // The count goes one way only: red that the other picture has in excess is not seen
            // here, which is why the tests also use differingShare or check the size.
            ++red;
            bool near = false;
            // Looks through the 3 × 3 neighbourhood and stops at the first red pixel, so one
            // reference pixel adds at most one match.
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = isRed(image.pixel(x + dx, y + dy));
            }
            matched += near ? 1 : 0;
        }
    }
    // A reference without red gives 0 instead of a division by zero, so a caller asking for more
    // than 0.9 fails rather than passes on an empty picture.
    return red == 0 ? 0 : double(matched) / red;
}

// Share of pixels that differ clearly (text and antialiasing aside).
double differingShare(const QImage &a, const QImage &b)
{
    // Both pictures are read at the coordinates of the first, so they must have the same size.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // One channel off by more than 64 is enough. A black hairline (0) that comes out half
            // covered on white (about 128) counts; a slight shift in shade does not.
            if (std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64
                || std::abs(qBlue(p) - qBlue(q)) > 64)
                ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

// An empty result means the program is not on the PATH. The tests check for that and skip instead
// of failing.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The exit code stays -1 when the program did not start, ran out of time or crashed, so a test for
// 0 covers all those cases at once.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and gathers what it printed. On any failure to start or finish
// normally the result keeps its defaults, with both outputs empty.
Run run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(30000))
        return result;
    process.write(input);
    // The end of input must reach the program, or one that reads its standard input would wait
    // until the time limit.
    process.closeWriteChannel();
    // Returning on a timeout also ends the program, because destroying a QProcess kills what still
    // runs.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Draws the first page of a PDF as a picture, or gives a null image on failure. With -singlefile
// the tool adds no page number, so the result is the base name plus ".png". At 96 dpi a page of
// 225 points is 225 / 72 × 96 = 300 pixels wide, one for each pixel of the chart.
QImage pdfPage(const QString &pdf, int dpi, const QString &outBase)
{
    const Run r = run(tool("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                       QStringLiteral("-singlefile"), pdf, outBase});
    if (r.exitCode != 0)
        return {};
    return QImage(outBase + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// What poppler, qpdf and the reader's own text extraction make of a PDF.
struct PdfReading
{
    QString title;
    QString creator;
    QString pageSize;
    // Stays -1 unless pdfimages ran well, so a comparison with 0 cannot pass just because the tool
    // failed.
    int images = -1;
    QString text;
    bool qpdfClean = false;
    // Holds both output streams of the check, to be shown when a test fails.
    QString qpdfSays;
};

// Asks one tool after another and fills the reading. A tool that cannot run leaves its fields
// empty or at their defaults, which the comparisons in the tests then report.
PdfReading readPdf(const QString &file)
{
    PdfReading reading;
    const QString info = QString::fromUtf8(run(tool("pdfinfo"), {file}).out);
    // Takes the rest of the line after "name:". From "Page size:   225 x 165 pts" it returns "225
    // x 165 pts", and for a field that is not there an empty string.
    const auto field = [&info](const char *name) {
        // The multiline option lets ^ and $ match at each line of the output rather than only at
        // its two ends.
        const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption);
        return line.match(info).captured(1).trimmed();
    };
    reading.title = field("Title");
    reading.creator = field("Creator");
    reading.pageSize = field("Page size");
    // pdfimages lists one line per image after a two-line header.
    const Run images = run(tool("pdfimages"), {QStringLiteral("-list"), file});
    // A PDF without images gives the header alone, 2 - 2 = 0; one with three images gives five
    // lines, 5 - 2 = 3.
    if (images.exitCode == 0)
        reading.images = int(QString::fromUtf8(images.out).trimmed().split(u'\n').size()) - 2;
    reading.text = QString::fromUtf8(run(tool("pdftotext"), {file, QStringLiteral("-")}).out);
    const Run check = run(tool("qpdf"), {QStringLiteral("--check"), file});
    reading.qpdfClean = check.exitCode == 0;
    reading.qpdfSays = QString::fromUtf8(check.out + check.err).trimmed();
    return reading;
}

// What answerFileName replies. A test sets it before it triggers a save, and it keeps its value
// until the next test that sets it.
QString fileNameAnswer;
int filterAnswer = 0; // index into the offered filters
// The path the last save proposed, kept so that saveThroughMenu can check its folder and its name.
QString suggestedSeen;
// Takes the place of the file dialog once it is given to setFileNameProvider: it replies at once
// from the variables above. The filters come as one string parted by ";;", so of "A;;B;;C" the
// index 1 selects "B". An index past the end selects an empty string.
QString answerFileName(QWidget *, const QString &, const QString &suggested, const QString &filters,
                       QString *selectedFilter)
{
    suggestedSeen = suggested;
    *selectedFilter = filters.split(QStringLiteral(";;")).value(filterAnswer);
    return fileNameAnswer;
}

// Opens the chart's context menu and finds an action in it by object name. Null means there is no
// menu or no such action. The tests fetch an action anew for each trigger and do not keep one from
// an earlier menu.
QAction *menuAction(TChart &chart, const char *name)
{
    chart.interaction()->openContextMenu(chart.mapToGlobal(QPoint(50, 50)));
    QMenu *menu = chart.interaction()->contextMenu();
    return menu ? menu->findChild<QAction *>(QLatin1String(name)) : nullptr;
}

// Finds the error message of a failed save among the top-level windows. Only a visible one counts,
// so a box that was closed but still exists is not found again; the loop in cleanup() ends because
// of that.
QMessageBox *saveErrorBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("chartSaveError") && w->isVisible())
            return qobject_cast<QMessageBox *>(w);
    }
    return nullptr;
}

// A file that cannot be opened reads as empty, like a file of no bytes, so callers compare with
// expected bytes that are not empty.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a temporary file left behind under a dotted name
// shows up. The list comes sorted by name, and the expected lists are written in that order.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

// QFile buffers what it is given, so an error such as a full disk may show only when flush() hands
// the bytes to the system.
bool writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Every text element's text, in document order.
QStringList svgTexts(const QByteArray &svg)
{
    QStringList texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        // Reading with child elements joins text that is split over nested elements and moves past
        // the end tag, so a nested part is not listed a second time.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // Malformed XML gives the parser's message in place of the texts, so the comparison in the
    // test fails and shows the reason.
    return xml.hasError() ? QStringList {QStringLiteral("XML error: ") + xml.errorString()} : texts;
}

// Returns the text of the first element at exactly this path from the root. For "svg/desc" the
// open elements go [svg], [svg, title], back to [svg], then [svg, desc], which matches. Without a
// match the result is a null string.
QString svgElement(const QByteArray &svg, const char *path)
{
    QXmlStreamReader xml(svg);
    const QStringList wanted = QString::fromLatin1(path).split(u'/');
    QStringList at;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The qualified name keeps the prefix, so "rdf:RDF" in a path matches as written in
            // the drawing.
            at << xml.qualifiedName().toString();
            if (at == wanted)
                return xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            // Cannot run on an empty list: the reader reports an end only for a start it has
            // reported, and the one branch that reads past an end tag itself returns at once.
            at.removeLast();
        }
    }
    return {};
}

/// A tmpfs of a few hundred KiB mounted for the test (which needs root), to
/// fill up or make read-only.
class TinyDisk
{
public:
    TinyDisk() = default;
    // An object owns its mount. A copy would unmount the same folder a second time, while the
    // other still uses it.
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;
    ~TinyDisk() { unmount(); }

    /// Mounts it on \a folder, which it makes; the reason when it cannot.
    QString mount(const QString &folder, int kibibytes)
    {
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot make ") + folder;
        // For 512 the options read "size=512k,mode=0755". The mode lets only the owner write into
        // the top folder.
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData())
            != 0)
            return QStringLiteral("mounting a tmpfs needs root (CAP_SYS_ADMIN): %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Set only once the mount has succeeded, so that after a failure unmount() and the
        // destructor have nothing to undo.
        m_folder = folder;
        return {};
    }

    // May be called more than once, since the folder is cleared after the first time. Detaching
    // works even while a file on the disk is still open, so a test that ended early leaves no
    // mount in the temporary folder.
    void unmount()
    {
        if (!m_folder.isEmpty())
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        m_folder.clear();
    }

    /// Fills the disk with a file of \a name until \a leave bytes are free.
    bool fill(const QString &name, qint64 leave)
    {
        const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(name));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        qint64 written = 0;
        // Writes blocks of 4 KiB until the system takes no more. A last block that is taken in
        // part still counts with the bytes it got, so the total is the true length of the file.
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), std::size_t(block.size()));
            if (n <= 0)
                break;
            written += n;
        }
        // The error code must be read before another system call can change it. Any reason for
        // stopping other than a full disk makes the whole call fail.
        const bool full = errno == ENOSPC;
        // Cuts the end off the file to free the room asked for: with 520192 bytes written and 8192
        // to leave, 512000 remain. The lower bound of 0 covers a disk that held less than that.
        const bool ok = full && ::ftruncate(fd, std::max<qint64>(0, written - leave)) == 0;
        ::close(fd);
        return ok;
    }

    // Counts the blocks that ordinary users may still take, times the block size: 2 blocks of 4096
    // bytes give 8192.
    qint64 freeBytes() const
    {
        // The word struct is needed here because a function has the same name as the type.
        struct statvfs s
        {
        };
        return ::statvfs(QFile::encodeName(m_folder).constData(), &s) == 0
            ? qint64(s.f_bavail) * qint64(s.f_frsize)
            : -1;
    }

    // A remount changes only the flags of the disk that is there, so it needs no source and no
    // type. Files that should be on the disk must be written before this call.
    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }

private:
    QString m_folder;
};

// The texts the saves must give for each reason, as the user reads them.
const QString kNoSpace = QStringLiteral("There is no space left on the disk.");
const QString kReadOnly = QStringLiteral("The file system is read-only.");
const QString kNoFolder = QStringLiteral("The folder does not exist.");
const QString kDenied = QStringLiteral("Permission denied.");
const QString kNotFolder = QStringLiteral("A part of the path is not a folder.");
const QString kIsFolder = QStringLiteral("There is a folder of that name.");

} // namespace

// Each test function runs between init() and cleanup(), which give it a chart of its own, while
// the temporary folder lasts for the whole run. A slot ending in _data supplies the rows for the
// test of the same name, which then runs once for each row.
class TestChartExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pngMatchesScreen_data();
    void pngMatchesScreen();
    void pictureScales_data();
    void pictureScales();
    void svgRendersLikeScreen();
    void svgNamesFontsAndMaker();
    void svgCarriesReducedPolyline();
    void pdfIsVectorWithText();
    void printFillsPage();
    void dataParsesBack_data();
    void dataParsesBack();
    void lineBreaksInNames_data();
    void lineBreaksInNames();
    void copyToClipboard();
    void saveThroughMenu_data();
    void saveThroughMenu();
    void saveDialogScaleAndFolder();
    void dataFilterRenamesFile();
    void dialogAsksBeforeReplacing();
    void saveFailures_data();
    void saveFailures();
    void saveReplacesWholeFile();
    void killedSaveLeavesOldFile();

private:
    void addNoise(int points);

    // Built anew in init() and destroyed in cleanup(), so changes one test makes do not reach the
    // next.
    std::unique_ptr<TChart> chart;
    // The sine line that init() makes with the chart as its parent. It belongs to the current
    // chart, so it must not be used after that is reset.
    TFastLineSeries *series = nullptr;
    // Shared by all tests and removed with its contents at the end. Tests therefore use subfolders
    // or file names of their own.
    QTemporaryDir dir;
};

void TestChartExport::initTestCase()
{
    // What the saves remember goes to a settings file of the test's own.
    QStandardPaths::setTestModeEnabled(true);
    // QSettings objects made without arguments find their file by the organization and application
    // names. The application name is not set, so Qt takes that of the executable, tst_chartexport.
    QCoreApplication::setOrganizationName(QStringLiteral("fpchart-tests"));
    // This number comes back in the maker's text of SVG and PDF files, which the tests expect to
    // read "tst_chartexport 9.8.7".
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    QVERIFY(dir.isValid());
}

void TestChartExport::init()
{
    // Forgets the folder and the picture scale an earlier test saved. Otherwise the result of a
    // test would depend on which ones ran before it.
    QSettings().remove(QStringLiteral("fpchart"));
    chart = std::make_unique<TChart>();
    chart->setObjectName(QStringLiteral("Chart1"));
    // Other tests count on this size: it gives the 600 × 440 pixels at 2×, the 225 x 165 points of
    // the PDF page and the texts of the scale box.
    chart->resize(300, 220);
    auto *caption = new QLabel(QStringLiteral("sin(x)"), chart.get());
    // pictureScales looks for the caption in this same rectangle, so the two must change together.
    caption->setGeometry(72, 8, 40, 13);
    series = new TFastLineSeries(chart.get());
    series->setTitle(QStringLiteral("Sin(x)"));
    series->setSeriesColor(Qt::red);
    // The pen is set to red besides the series colour, because the red pixels of the line are what
    // isRed and its callers measure.
    QPen pen = series->linePen();
    pen.setColor(Qt::red);
    series->setLinePen(pen);
    series->setParentChart(chart.get());
    // Gives 45 points from x = -6.38 to 6.38. The data tests rely on that count, on the first and
    // last values, and on the point at (0, 0) in the middle.
    for (int i = -22; i <= 22; ++i)
        series->addXY(i * 0.29, std::sin(i * 0.29));
    chart->show();
    // Pictures of the screen and positions on the axes are taken from here on, so the window has
    // to be up first.
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    filterAnswer = 0;
}

// Runs after a failed test as well, so the file name provider and open error boxes do not carry
// over into the next one.
void TestChartExport::cleanup()
{
    ChartInteraction::setFileNameProvider(nullptr);
    // Closing hides the box, so each round finds another one, until none is visible.
    while (QMessageBox *box = saveErrorBox())
        box->close();
    chart.reset();
}

// Adds a second series that jumps up and down from point to point, which makes the exported files
// larger. It stays within ±0.8, and with 4000 points x runs from -1 to 2.999, inside the range of
// the sine.
void TestChartExport::addNoise(int points)
{
    auto *noise = new TFastLineSeries(chart.get());
    noise->setTitle(QStringLiteral("Noise"));
    noise->setParentChart(chart.get());
    for (int i = 0; i < points; ++i)
        noise->addXY(i * 0.001 - 1, std::sin(i * 1.7) * 0.8);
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
    // Taken before the mouse moves, so it shows the chart without a mark and can serve as the
    // reference for the picture exported later.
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
    // The series has a point at exactly (0, 0), from i = 0, so the pointer lands on it. The move
    // to the corner before makes this a real change of position.
    QTest::mouseMove(
        chart.get(),
        QPointF(chart->bottomAxis()->mapToPixel(0.0), chart->leftAxis()->mapToPixel(0.0))
            .toPoint());
    // Without a mark on the chart the comparison below would prove nothing about leaving it out.
    QVERIFY(chart->interaction()->markedPoint());
    const QImage image = ChartExport::image(*chart, ratio);
    // For the ratio 2 a chart of 300 × 220 gives 600 × 440 pixels.
    QCOMPARE(image.size(), (QSizeF(chart->size()) * ratio).toSize());
    if (ratio == 1.0) {
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), shown);
    } else {
        // The larger picture is shrunk back to the chart's size. Its antialiasing then differs
        // from the screen's, so the red line is compared by coverage and not pixel by pixel.
        const QImage down
            = image.scaled(chart->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
        QVERIFY(redCoverage(shown, down) > 0.9);
    }
}

void TestChartExport::pictureScales_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("1×") << 1;
    QTest::newRow("2×") << 2;
    QTest::newRow("4×") << 4;
}

void TestChartExport::pictureScales()
{
    QFETCH(int, scale);
    QImage png;
    QVERIFY(png.loadFromData(ChartExport::imageData(*chart, ChartExport::ImageFormat::Png, scale),
                             "PNG"));
    QCOMPARE(png.size(), QSize(300 * scale, 220 * scale));
    // It prints as large as the chart shows, only finer: 96 dpi times the scale.
    QCOMPARE(png.dotsPerMeterX(), qRound(96 * scale / 0.0254));
    png = png.convertToFormat(QImage::Format_RGB32);

    // The raised bevel's one-pixel edges are `scale` pixels wide.
    const QRgb light = chart->palette().color(QPalette::Light).rgb();
    const QRgb dark = chart->palette().color(QPalette::Dark).rgb();
    // The middle row and the middle column keep clear of the corners, where light and dark edges
    // meet.
    const int mid = png.height() / 2;
    for (int i = 0; i < scale; ++i) {
        QCOMPARE(png.pixel(i, mid), light);
        QCOMPARE(png.pixel(png.width() - 1 - i, mid), dark);
        QCOMPARE(png.pixel(png.width() / 2, i), light);
    }
    // The next pixel inward must already be another colour, so the edge is exactly as wide as the
    // scale and not wider.
    QVERIFY(png.pixel(scale, mid) != light);
    QVERIFY(png.pixel(png.width() - 1 - scale, mid) != dark);

    if (scale == 1)
        return;
    // Drawn at the size, not stretched: flat areas are as the 1× picture
    // blown up pixel by pixel, but text and slanted lines are finer.
    const QImage one = ChartExport::image(*chart, 1).convertToFormat(QImage::Format_RGB32);
    // The fast transformation repeats each pixel without blending, which gives what a mere
    // enlargement of the 1× picture would look like.
    const QImage blown
        = one.scaled(one.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int differing = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x)
            differing += png.pixel(x, y) != blown.pixel(x, y) ? 1 : 0;
    }
    const double share = double(differing) / (png.width() * png.height());
    // Too small a share would mean the picture was only enlarged, too large a one that the layout
    // moved. At 2× there are 264000 pixels, so between 1320 and 52800 of them may differ.
    QVERIFY2(share > 0.005 && share < 0.2, qPrintable(QString::number(share)));
    // The caption's text in particular.
    const QRect caption(72 * scale, 8 * scale, 40 * scale, 13 * scale);
    // The same rectangle as in init(), times the scale. Text drawn at the larger size cannot equal
    // its enlarged 1× pixels.
    QVERIFY(png.copy(caption) != blown.copy(caption));
}

void TestChartExport::svgRendersLikeScreen()
{
    // The program's Chart1 size, whose width in millimetres is no round number.
    chart->resize(225, 197);
    const QByteArray svg = ChartExport::imageData(*chart, ChartExport::ImageFormat::Svg);
    QVERIFY(svg.contains("<svg"));
    QXmlStreamReader root(svg);
    // Moves the reader to the root element, whose attributes are read next.
    QVERIFY(root.readNextStartElement());
    QCOMPARE(root.attributes().value(QStringLiteral("width")).toString(), QStringLiteral("225"));
    QCOMPARE(root.attributes().value(QStringLiteral("height")).toString(), QStringLiteral("197"));
    // Text as text: exactly the texts the chart shows, each once. The sine
    // spans about -1 to 1 and x -6.38 to 6.38: labels every 0.5 inside the
    // first, every 2 along the second; then the legend and the caption.
    QStringList expected {
        QStringLiteral("-0.5"), QStringLiteral("0"),      QStringLiteral("0.5"),
        QStringLiteral("-6"),   QStringLiteral("-4"),     QStringLiteral("-2"),
        QStringLiteral("0"),    QStringLiteral("2"),      QStringLiteral("4"),
        QStringLiteral("6"),    QStringLiteral("Sin(x)"), QStringLiteral("sin(x)")};
    QStringList texts = svgTexts(svg);
    // Only the set of texts matters, not the order of drawing, so both lists are sorted. The "0"
    // is expected twice, once for each axis.
    expected.sort();
    texts.sort();
    QCOMPARE(texts, expected);

    const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage drawn(chart->size(), QImage::Format_RGB32);
    // The memory of a new QImage is not initialised, so it is filled before anything is drawn over
    // it.
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(chart->size())));
    // The painter must let go of the image before its pixels are compared.
    painter.end();
    // Hairlines on whole pixels come out as two half-covered pixels in a
    // vector rendering; everything else matches.
    QVERIFY2(differingShare(shown, drawn) < 0.08,
             qPrintable(QString::number(differingShare(shown, drawn))));
    // Comes before the coverage check, so a reference with almost no red in it cannot decide the
    // result.
    QVERIFY(redPixels(shown) > 100);
    QVERIFY2(redCoverage(shown, drawn) > 0.9,
             qPrintable(QString::number(redCoverage(shown, drawn))));

    // And as a third-party renderer draws it.
    if (tool("rsvg-convert").isEmpty())
        QSKIP("rsvg-convert (librsvg2-bin) is not installed");
    const QString file = dir.filePath(QStringLiteral("chart.svg"));
    QVERIFY(writeBytes(file, svg));
    const QString png = dir.filePath(QStringLiteral("rsvg.png"));
    // The white background is set so that areas the drawing leaves open compare like those in the
    // picture drawn above.
    const Run r
        = run(tool("rsvg-convert"),
              {QStringLiteral("--background-color=white"), QStringLiteral("-o"), png, file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QImage third = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(third.size(), chart->size());
    QVERIFY2(differingShare(shown, third) < 0.08,
             qPrintable(QString::number(differingShare(shown, third))));
    QVERIFY2(redCoverage(shown, third) > 0.9,
             qPrintable(QString::number(redCoverage(shown, third))));
}

void TestChartExport::svgNamesFontsAndMaker()
{
    // A font that is not installed: the drawing must name what stood in.
    QFont asked(QStringLiteral("No Such Family 12345"));
    chart->setFont(asked);
    // QFontInfo tells which installed family Qt really uses for the font asked for.
    const QString used = QFontInfo(asked).family();
    // If the family were installed after all, the test would not see any substitution, so it stops
    // here.
    QVERIFY(used != asked.family());
    // The characters &, < and > must be escaped in XML. The checks below read the names through an
    // XML parser and so expect them unescaped.
    chart->setAccessibleName(QStringLiteral("Waves & <more>"));
    const QByteArray svg = ChartExport::imageData(*chart, ChartExport::ImageFormat::Svg);

    static const QRegularExpression attribute(QStringLiteral("font-family=\"([^\"]*)\""));
    QStringList families;
    for (auto it = attribute.globalMatch(QString::fromUtf8(svg)); it.hasNext();)
        families << it.next().captured(1);
    // Many texts share a family; what counts is which different families are named.
    families.removeDuplicates();
    // The caption keeps the application's font; the chart's own texts the
    // chart's. Each named as drawn, then the generic family.
    const QString label = QFontInfo(QApplication::font()).family();
    QStringList expected {used + QStringLiteral(", sans-serif")};
    // The substitute may be the very family the application uses. Then one entry is expected, not
    // two equal ones.
    if (label != used)
        expected << label + QStringLiteral(", sans-serif");
    expected.sort();
    families.sort();
    QCOMPARE(families, expected);
    QVERIFY(!svg.contains("No Such Family"));

    // Title and maker, as XML readers read them.
    QCOMPARE(svgElement(svg, "svg/title"), QStringLiteral("Waves & <more>"));
    QCOMPARE(svgElement(svg, "svg/desc"), QStringLiteral("tst_chartexport 9.8.7"));
    QCOMPARE(svgElement(svg, "svg/metadata/rdf:RDF/rdf:Description/dc:title"),
             QStringLiteral("Waves & <more>"));
    QCOMPARE(svgElement(svg, "svg/metadata/rdf:RDF/rdf:Description/xmp:CreatorTool"),
             QStringLiteral("tst_chartexport 9.8.7"));
    // Without an accessible name the chart goes by its object name.
    chart->setAccessibleName(QString());
    QCOMPARE(svgElement(ChartExport::imageData(*chart, ChartExport::ImageFormat::Svg), "svg/title"),
             QStringLiteral("Chart1"));
}

void TestChartExport::svgCarriesReducedPolyline()
{
    // Far more points than columns: the drawing holds the reduced line.
    series->clear();
    // On a chart 300 pixels wide this is more than 1300 points for each column. The small step
    // that repeats every seven points keeps neighbours off a common straight line.
    for (int i = 0; i < 400000; ++i)
        series->addXY(i, std::sin(i * 0.001) + (i % 7) * 0.01);
    const QByteArray svg = ChartExport::imageData(*chart, ChartExport::ImageFormat::Svg);
    // The limit is half a byte for each point, which a drawing with all 400000 points could not
    // meet.
    QVERIFY2(svg.size() < 200000, qPrintable(QString::number(svg.size())));
    QSvgRenderer renderer(svg);
    QImage drawn(chart->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(chart->size())));
    painter.end();
    // A small file alone could also be an empty one, so the reduced line must still show when it
    // is drawn.
    QVERIFY(redPixels(drawn) > 200);
}

void TestChartExport::pdfIsVectorWithText()
{
    // Made and checked for its first bytes before the tools are looked for, so this part of the
    // test runs even where they are not installed.
    const QByteArray pdf = ChartExport::imageData(*chart, ChartExport::ImageFormat::Pdf);
    QVERIFY(pdf.startsWith("%PDF-"));
    if (tool("pdftoppm").isEmpty() || tool("pdftotext").isEmpty() || tool("qpdf").isEmpty())
        QSKIP("pdftoppm, pdftotext (poppler-utils) or qpdf is not installed");
    const QString file = dir.filePath(QStringLiteral("chart.pdf"));
    QVERIFY(writeBytes(file, pdf));

    // At 96 dpi the page should have as many pixels as the chart, so it can be compared with the
    // screen directly.
    const QImage page = pdfPage(file, 96, dir.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    // One pixel of difference is allowed, as a page is measured in points and drawn in whole
    // pixels.
    QVERIFY(std::abs(page.width() - chart->width()) <= 1);
    QVERIFY(std::abs(page.height() - chart->height()) <= 1);
    const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(redCoverage(shown, page) > 0.8, qPrintable(QString::number(redCoverage(shown, page))));

    const PdfReading reading = readPdf(file);
    QVERIFY2(reading.qpdfClean, qPrintable(reading.qpdfSays));
    QCOMPARE(reading.title, QStringLiteral("Chart1"));
    QCOMPARE(reading.creator, QStringLiteral("tst_chartexport 9.8.7"));
    QCOMPARE(reading.images, 0);
    // 300 x 220 pixels at 96 dpi.
    QCOMPARE(reading.pageSize, QStringLiteral("225 x 165 pts"));
    QVERIFY2(reading.text.contains(QStringLiteral("sin(x)")), qPrintable(reading.text));
    // The extraction finds a label only if it is stored as text; one drawn as an outline or a
    // bitmap would be missing.
    for (const QString &label : chart->leftAxis()->labelTexts())
        QVERIFY2(reading.text.contains(label), qPrintable(label));
}

void TestChartExport::printFillsPage()
{
    if (tool("pdftoppm").isEmpty() || tool("qpdf").isEmpty())
        QSKIP("pdftoppm (poppler-utils) or qpdf is not installed");
    const QString file = dir.filePath(QStringLiteral("print.pdf"));
    // In this mode a PDF printer works at 1200 dpi, the value the test expects to find again after
    // printing.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QString error;
    QVERIFY2(ChartExport::print(*chart, printer, &error), qPrintable(error));
    QCOMPARE(printer.resolution(), 1200); // the caller's printer as it was

    // At 50 dpi an A4 page is about 413 pixels wide, enough to find the edges of the panel.
    const QImage page = pdfPage(file, 50, dir.filePath(QStringLiteral("printed")));
    QVERIFY(!page.isNull());
    // The chart's panel spans the printable width, 190 of 210 mm.
    int left = page.width();
    int right = -1;
    int reds = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            // Everything but near white counts as drawn, so faint antialiasing at the border does
            // not widen the panel.
            if (qGray(p) < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            reds += isRed(p) ? 1 : 0;
        }
    }
    const double printable = page.width() * 190.0 / 210.0;
    // About 374 pixels are expected on a page of 413: 413 × 190 / 210. The margins of three below
    // and two above take up rounding at both edges.
    QVERIFY2(right - left + 1 >= printable - 3 && right - left + 1 <= printable + 2,
             qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(page.width())));
    QVERIFY(reds > 100);

    // Lines as lines and text as text, not one big bitmap.
    const PdfReading reading = readPdf(file);
    QVERIFY2(reading.qpdfClean, qPrintable(reading.qpdfSays));
    QCOMPARE(reading.images, 0);
    QCOMPARE(reading.title, QStringLiteral("Chart1"));
    QCOMPARE(reading.creator, QStringLiteral("tst_chartexport 9.8.7"));
    QCOMPARE(reading.pageSize, QStringLiteral("595 x 842 pts (A4)"));
    QVERIFY2(reading.text.contains(QStringLiteral("sin(x)")), qPrintable(reading.text));
    for (const QString &label : chart->bottomAxis()->labelTexts())
        QVERIFY2(reading.text.contains(label), qPrintable(label));
    QVERIFY2(QFileInfo(file).size() < 200000, qPrintable(QString::number(QFileInfo(file).size())));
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
    // A missing number in a series. It cannot be compared with ==, so it is handled apart when the
    // cells are read back.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    auto *odd = new TFastLineSeries(chart.get());
    odd->setTitle(QStringLiteral("odd, \"quoted\""));
    odd->setParentChart(chart.get());
    // Values that break careless number formatting: the smallest denormal and the largest double,
    // zeros with a minus sign, and 0.1 + 0.2, which needs 17 digits to come back unchanged.
    const std::pair<double, double> specials[] = {
        {-1e308, std::numeric_limits<double>::denorm_min()}, {-0.0, 0.1 + 0.2}, {0.87, nan},
        {5e-324, -std::numeric_limits<double>::max()},       {1e308, -0.0},
    };
    for (const auto &[x, y] : specials)
        odd->addXY(x, y);

    const QString text = ChartExport::dataText(*chart, separator);
    QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString()); // ends with a line break
    // CSV puts a name with a comma or a quote between quotes and doubles the quotes inside.
    // Tab-separated text leaves the same name as it is.
    const QString header = separator == QLatin1Char(',')
        ? QStringLiteral("X,Sin(x),X,\"odd, \"\"quoted\"\"\"")
        : QStringLiteral("X\tSin(x)\tX\todd, \"quoted\"");
    QCOMPARE(lines.takeFirst(), header);
    // There are as many rows as the longest series has points: 45 for the sine, while the odd
    // series fills only the first five.
    QCOMPARE(lines.size(), 45);

    const QList<TFastLineSeries *> all {series, odd};
    for (int row = 0; row < lines.size(); ++row) {
        // Cutting at each separator is enough here because the data rows hold only numbers. The
        // quoted comma stands in the header, which was taken off above.
        const QStringList cells = lines[row].split(separator);
        QCOMPARE(cells.size(), 4);
        for (int s = 0; s < 2; ++s) {
            const TFastLineSeries *from = all[s];
            // Past the end of the shorter series both of its cells must be there but empty, so the
            // columns of the other series stay in place.
            if (row >= from->count()) {
                QVERIFY(cells[2 * s].isEmpty() && cells[2 * s + 1].isEmpty());
                continue;
            }
            for (int c = 0; c < 2; ++c) {
                const QByteArray cell = cells[2 * s + c].toLatin1();
                double value = 0;
                // This parser ignores the locale, and it has to reach the end of the cell: a
                // decimal comma or stray characters would be found here.
                const auto [end, ec] = std::from_chars(cell.begin(), cell.end(), value);
                QVERIFY2(ec == std::errc() && end == cell.end(), cell.constData());
                const double expected = c == 0 ? from->xValue(row) : from->yValue(row);
                // Other values are compared by their bits, since == would take -0.0 for 0.0 and
                // miss a lost sign.
                if (std::isnan(expected))
                    QVERIFY(std::isnan(value));
                else
                    QCOMPARE(std::bit_cast<std::uint64_t>(value),
                             std::bit_cast<std::uint64_t>(expected));
            }
        }
    }
    // The text is the shortest that reads back as the same number, so 0.87 does not turn into a
    // row of 17 digits.
    QCOMPARE(ChartExport::roundTripText(0.87), QStringLiteral("0.87"));
    QCOMPARE(ChartExport::roundTripText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

void TestChartExport::lineBreaksInNames_data()
{
    // The name a series has, the header cell CSV readers must read back, and
    // the one tab-separated text gives: it has no quoting, so each tab and
    // line break (CR LF counting as one) becomes one space and every line
    // stays one record.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tabbed");
    QTest::newRow("LF") << QStringLiteral("two\nlines") << QStringLiteral("two lines");
    QTest::newRow("CR") << QStringLiteral("carriage\rreturn") << QStringLiteral("carriage return");
    QTest::newRow("CR LF") << QStringLiteral("both\r\nends") << QStringLiteral("both ends");
    QTest::newRow("at the ends") << QStringLiteral("\nedge\r") << QStringLiteral(" edge ");
    QTest::newRow("tab") << QStringLiteral("tab\there") << QStringLiteral("tab here");
    QTest::newRow("quote and comma")
        << QStringLiteral("say \"hi\",\nthen go") << QStringLiteral("say \"hi\", then go");
}

void TestChartExport::lineBreaksInNames()
{
    QFETCH(QString, name);
    QFETCH(QString, tabbed);
    series->setTitle(name);
    auto *second = new TFastLineSeries(chart.get());
    second->setTitle(QStringLiteral("plain"));
    second->setParentChart(chart.get());
    // A single point, so the second series fills the first data row and leaves its cells empty in
    // all others.
    second->addXY(1, 2);

    // Tab-separated: one header line of exactly four cells.
    const QString tsv = ChartExport::dataText(*chart, QLatin1Char('\t'));
    const QStringList lines = tsv.split(u'\n');
    // One header, 45 rows and the empty piece after the last line break make 47. A line break left
    // in the name would add more.
    QCOMPARE(lines.size(), 1 + 45 + 1);
    QCOMPARE(lines[0], QStringLiteral("X\t") + tabbed + QStringLiteral("\tX\tplain"));
    // The second data row, for i = -21: -21 × 0.29 = -6.09. The two tabs at its end are the empty
    // cells of the shorter series.
    QCOMPARE(lines[2], QStringLiteral("-6.09\t0.19198591672995502\t\t"));

    // CSV as Python's csv module reads it.
    const QString python = tool("python3");
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    const QString file = dir.filePath(QStringLiteral("names.csv"));
    QVERIFY(writeBytes(file, ChartExport::dataText(*chart, QLatin1Char(',')).toUtf8()));
    // Opening with newline='' leaves line breaks to the csv module, which needs them untouched
    // inside quotes. In strict mode it raises an error on bad input, which ends the program with a
    // code other than 0.
    const Run r = run(python,
                      {QStringLiteral("-c"),
                       QStringLiteral("import csv, json, sys\n"
                                      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                      "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                       file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // JSON brings the cells back without doubt about where each ends, even when a name holds
    // quotes or line breaks.
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    // The file may have more lines than that, but a line break inside quotes must not start a new
    // record.
    QCOMPARE(rows.size(), 1 + 45);
    // The name must come back with its line breaks, tabs and quotes exactly as the series has it,
    // unlike in the tab-separated text.
    QCOMPARE(
        rows[0].toArray().toVariantList(),
        (QVariantList {QStringLiteral("X"), name, QStringLiteral("X"), QStringLiteral("plain")}));
    QCOMPARE(rows[1].toArray().toVariantList(),
             (QVariantList {QStringLiteral("-6.38"), QStringLiteral("-0.09666352163141724"),
                            QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(rows[45].toArray().toVariantList(),
             (QVariantList {QStringLiteral("6.38"), QStringLiteral("0.09666352163141724"),
                            QString(), QString()}));
}

void TestChartExport::copyToClipboard()
{
    // A chart small enough to write out by hand: two series, one shorter.
    TChart small;
    small.setObjectName(QStringLiteral("Small"));
    small.resize(160, 120);
    small.setView3D(false);
    small.setLegendVisible(false);
    small.setTitleVisible(false);
    // A dark colour with little red, so the panel is not taken for the line and can be recognised
    // exactly.
    small.setColor(QColor(10, 20, 30));
    auto *a = new TFastLineSeries(&small);
    a->setTitle(QStringLiteral("A"));
    QPen pen = a->linePen();
    pen.setColor(Qt::red);
    a->setLinePen(pen);
    a->setParentChart(&small);
    // All three points have y = 0, which makes the line horizontal. Its thickness can then be
    // measured down each column.
    a->addXY(-1, 0);
    a->addXY(0.5, 0);
    a->addXY(1, 0);
    auto *b = new TFastLineSeries(&small);
    b->setTitle(QStringLiteral("B"));
    b->setParentChart(&small);
    // Stretches the bottom axis to x = 2, so the red line covers only part of the width, and gives
    // the copied data a second, shorter series.
    b->addXY(2, -0.25);
    small.leftAxis()->setRange(-1, 1);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));

    QClipboard *clipboard = QGuiApplication::clipboard();
    QAction *copyData = menuAction(small, "copyData");
    QVERIFY(copyData);
    copyData->trigger();
    QCOMPARE(clipboard->text(),
             QStringLiteral("X\tA\tX\tB\n"
                            "-1\t0\t2\t-0.25\n"
                            "0.5\t0\t\t\n"
                            "1\t0\t\t\n"));

    // The picture at each scale: its size, the bevel's light edge and the
    // panel's colour, and the horizontal red line as thick as the scale: down
    // each column it crosses, the red adds up to `scale` pixels (a line between
    // two rows covers each half), centred `scale` times as far down.
    double centreAtOne = 0;
    for (const int scale : {1, 2, 4}) {
        QAction *copy = menuAction(small, QStringLiteral("copyImage%1x").arg(scale).toLatin1());
        QVERIFY(copy);
        copy->trigger();
        const QImage image = clipboard->image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(160 * scale, 120 * scale));
        const QRgb light = small.palette().color(QPalette::Light).rgb();
        for (int i = 0; i < scale; ++i)
            QCOMPARE(image.pixel(i, 60 * scale), light);
        // The light edge ends after exactly as many pixels as the scale.
        QVERIFY(image.pixel(scale, 60 * scale) != light);
        QCOMPARE(image.pixel(scale + 1, 60 * scale), QColor(10, 20, 30).rgb());
        // Columns holding any red, those whose red adds up to the scale, and those of the latter
        // with fully red rows only; then the sum of the line's centres over the even ones.
        int columns = 0;
        int even = 0;
        int sharp = 0;
        double centres = 0;
        for (int x = 0; x < image.width(); ++x) {
            double ink = 0;
            double moment = 0;
            int solid = 0;
            for (int y = 0; y < image.height(); ++y) {
                // Red covering a share c of a white pixel leaves green and blue at 255 × (1 - c).
                const QRgb p = image.pixel(x, y);
                // Red laid over white: how much of the pixel it covers.
                if (qRed(p) == 255 && qGreen(p) == qBlue(p) && qGreen(p) < 250) {
                    // A pixel of (255, 128, 128) adds 127 / 255, about 0.5, so two such rows make
                    // one pixel of ink.
                    ink += (255 - qGreen(p)) / 255.0;
                    // Weights each row's middle by its ink. With rows 59 and 60 half covered,
                    // (59.5 × 0.5 + 60.5 × 0.5) / 1 gives the centre 60.
                    moment += (255 - qGreen(p)) / 255.0 * (y + 0.5);
                    solid += qGreen(p) == 0 ? 1 : 0;
                }
            }
            if (ink == 0)
                continue;
            ++columns;
            // Leaves out columns where something else, such as a dot of the grid, changes the
            // amount of red.
            if (std::abs(ink - scale) < 0.05) {
                ++even;
                centres += moment / ink;
                // Drawn at the size, the line lies on whole rows from 2× on:
                // `scale` wholly red pixels, where a 1× picture blown up has
                // twice as many half red ones.
                sharp += scale == 1 || solid == scale ? 1 : 0;
            }
        }
        // x from -1 to 1 of -1 to 2: some 40 % of the width, the grid's
        // dots on the line aside.
        QVERIFY2(columns > 40 * scale, qPrintable(QString::number(columns)));
        // More than half of the columns must have the right thickness, so the centre below rests
        // on enough of them and is not a division by zero.
        QVERIFY2(even > columns / 2, qPrintable(QStringLiteral("%1 of %2").arg(even).arg(columns)));
        QVERIFY2(sharp == even, qPrintable(QStringLiteral("%1 of %2").arg(sharp).arg(even)));
        const double centre = centres / even;
        // A centre at 60 in the 1× picture must lie at 120 in the 2× one and at 240 in the 4× one.
        if (scale == 1)
            centreAtOne = centre;
        else
            QVERIFY2(std::abs(centre - centreAtOne * scale) < 0.1,
                     qPrintable(QStringLiteral("%1, %2").arg(centre).arg(centreAtOne)));
    }
}

// Each row gives the menu item, the index of the chosen filter, the name as typed, the name the
// file must get and its first bytes. A suffix that names a format wins over the filter. Without a
// suffix the filter supplies one, and with a suffix that names none, such as .v2 or .txt, the name
// stays and the filter decides the contents.
void TestChartExport::saveThroughMenu_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("start");

    const QByteArray image("saveImage");
    const QByteArray data("saveData");
    QTest::newRow("PNG") << image << 0 << "c.png"
                         << "c.png" << QByteArray("\x89PNG");
    QTest::newRow("SVG") << image << 0 << "c.svg"
                         << "c.svg" << QByteArray("<?xml");
    QTest::newRow("PDF, upper case") << image << 0 << "c.PDF"
                                     << "c.PDF" << QByteArray("%PDF-");
    QTest::newRow("no suffix: the filter's") << image << 1 << "c"
                                             << "c.svg" << QByteArray("<?xml");
    QTest::newRow("suffix over filter") << image << 2 << "c.png"
                                        << "c.png" << QByteArray("\x89PNG");
    QTest::newRow("unknown suffix: the filter's format") << image << 2 << "c.v2"
                                                         << "c.v2" << QByteArray("%PDF-");
    QTest::newRow("CSV") << data << 0 << "d.csv"
                         << "d.csv" << QByteArray("X,Sin(x)\n-6.38,");
    QTest::newRow(".tsv under the CSV filter") << data << 0 << "d.tsv"
                                               << "d.tsv" << QByteArray("X\tSin(x)\n-6.38\t");
    QTest::newRow(".TSV") << data << 0 << "d.TSV"
                          << "d.TSV" << QByteArray("X\tSin(x)\n-6.38\t");
    QTest::newRow(".csv under the tab filter") << data << 1 << "d.csv"
                                               << "d.csv" << QByteArray("X,Sin(x)\n-6.38,");
    QTest::newRow("no suffix, tab filter") << data << 1 << "d"
                                           << "d.tsv" << QByteArray("X\tSin(x)\n-6.38\t");
    QTest::newRow("no suffix, CSV filter") << data << 0 << "d"
                                           << "d.csv" << QByteArray("X,Sin(x)\n-6.38,");
    QTest::newRow(".txt, tab filter") << data << 1 << "d.txt"
                                      << "d.txt" << QByteArray("X\tSin(x)\n-6.38\t");
    QTest::newRow(".txt, CSV filter") << data << 0 << "d.txt"
                                      << "d.txt" << QByteArray("X,Sin(x)\n-6.38,");
}

void TestChartExport::saveThroughMenu()
{
    QFETCH(QByteArray, item);
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QFETCH(QByteArray, start);
    // Keeps counting from one data row to the next, so each gets an empty folder and the listing
    // below can be exact.
    static int round = 0;
    const QString folder = dir.filePath(QStringLiteral("menu-%1").arg(++round));
    QVERIFY(QDir().mkpath(folder));
    fileNameAnswer = QDir(folder).filePath(name);
    filterAnswer = filter;
    ChartInteraction::setFileNameProvider(answerFileName);
    QAction *action = menuAction(*chart, item.constData());
    QVERIFY(action);
    // The save runs to its end within this call, so its file can be checked right after.
    action->trigger();
    QVERIFY(!saveErrorBox());
    QVERIFY2(contents(QDir(folder).filePath(saved)).startsWith(start), qPrintable(saved));
    // Exactly one entry: neither a temporary file nor a second one under the name as typed.
    QCOMPARE(entries(folder), QStringList {saved});
    // The next question starts in the folder used.
    action = menuAction(*chart, item.constData());
    // This second trigger only serves to record the path that the save proposes.
    fileNameAnswer.clear();
    action->trigger();
    QCOMPARE(QFileInfo(suggestedSeen).absolutePath(), folder);
    QCOMPARE(QFileInfo(suggestedSeen).fileName(),
             item == "saveImage" ? QStringLiteral("Chart1.png") : QStringLiteral("Chart1.csv"));
}

void TestChartExport::saveDialogScaleAndFolder()
{
    // Qt's own dialog, driven as a user would: type the name, pick 2× with
    // the keyboard, press Enter.
    const QString folder = dir.filePath(QStringLiteral("dialog"));
    QVERIFY(QDir().mkpath(folder));
    // The first dialog opens in this folder because the save reads it from the settings.
    QSettings().setValue(QStringLiteral("fpchart/saveFolder"), folder);
    QString openedIn;
    QStringList scaleTexts;
    int attempts = 0;
    // Called by a timer from within the dialog's own event loop, since the trigger below returns
    // only when the dialog has closed. It is a std::function so that it can pass itself on to the
    // next timer.
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Tries again every 10 ms while the dialog is not up yet, and gives up after about 2
            // seconds so that it does not run on without end.
            if (++attempts < 200)
                QTimer::singleShot(10, answer);
            return;
        }
        openedIn = dialog->directory().absolutePath();
        auto *scale = dialog->findChild<QComboBox *>(QStringLiteral("scale"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The dialog must be closed even when it lacks the expected fields, or the test would hang
        // in it instead of failing.
        if (!scale || !name) {
            dialog->reject();
            return;
        }
        for (int i = 0; i < scale->count(); ++i)
            scaleTexts << scale->itemText(i);
        scale->setFocus();
        // One step down from the first entry, 1×, selects 2×.
        QTest::keyClick(scale, Qt::Key_Down);
        name->setFocus();
        name->setText(QStringLiteral("big.png"));
        // Accepts the dialog, after which the save goes on in the code that opened it.
        QTest::keyClick(name, Qt::Key_Return);
    };
    // Has to be set before the trigger, because nothing after that call runs while the dialog is
    // open.
    QTimer::singleShot(0, answer);
    QAction *save = menuAction(*chart, "saveImage");
    QVERIFY(save);
    save->trigger();
    QCOMPARE(openedIn, folder);
    QCOMPARE(scaleTexts,
             (QStringList {QStringLiteral("1× (300 × 220 pixels)"),
                           QStringLiteral("2× (600 × 440 pixels)"),
                           QStringLiteral("4× (1200 × 880 pixels)")}));
    QImage png;
    QVERIFY(png.loadFromData(contents(QDir(folder).filePath(QStringLiteral("big.png"))), "PNG"));
    QCOMPARE(png.size(), QSize(600, 440));

    // Remembered for the next time, by a settings file a new run reads too.
    QSettings().sync();
    QSettings fresh(QSettings().fileName(), QSettings::IniFormat);
    QCOMPARE(fresh.value(QStringLiteral("fpchart/saveFolder")).toString(), folder);
    QCOMPARE(fresh.value(QStringLiteral("fpchart/pictureScale")).toInt(), 2);
    attempts = 0;
    scaleTexts.clear();
    QString chosen;
    // The second time the dialog is only looked at and cancelled; name and scale are left as it
    // proposes them.
    answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++attempts < 200)
                QTimer::singleShot(10, answer);
            return;
        }
        openedIn = dialog->directory().absolutePath();
        if (auto *scale = dialog->findChild<QComboBox *>(QStringLiteral("scale")))
            chosen = scale->currentText();
        dialog->reject();
    };
    QTimer::singleShot(0, answer);
    menuAction(*chart, "saveImage")->trigger();
    QCOMPARE(openedIn, folder);
    QVERIFY2(chosen.startsWith(QStringLiteral("2×")), qPrintable(chosen));
    // The cancelled dialog must not have written anything, so the first picture is still the only
    // file.
    QCOMPARE(entries(folder), QStringList {QStringLiteral("big.png")});
}

void TestChartExport::dataFilterRenamesFile()
{
    // Choosing the tab filter turns the suggested Chart1.csv into Chart1.tsv,
    // and the file then holds tabs.
    const QString folder = dir.filePath(QStringLiteral("filter"));
    QVERIFY(QDir().mkpath(folder));
    QSettings().setValue(QStringLiteral("fpchart/saveFolder"), folder);
    QString before;
    QString after;
    int attempts = 0;
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++attempts < 200)
                QTimer::singleShot(10, answer);
            return;
        }
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!types || !name) {
            dialog->reject();
            return;
        }
        before = name->text();
        types->setFocus();
        // One step down from the CSV filter selects the one for tabs.
        QTest::keyClick(types, Qt::Key_Down);
        // Read at once after the key press, so the name must change together with the filter and
        // not only when the dialog is accepted.
        after = name->text();
        QTest::keyClick(name, Qt::Key_Return);
    };
    QTimer::singleShot(0, answer);
    menuAction(*chart, "saveData")->trigger();
    QCOMPARE(before, QStringLiteral("Chart1.csv"));
    QCOMPARE(after, QStringLiteral("Chart1.tsv"));
    QVERIFY(
        contents(QDir(folder).filePath(QStringLiteral("Chart1.tsv"))).startsWith("X\tSin(x)\n"));
}

void TestChartExport::dialogAsksBeforeReplacing()
{
    // A name typed without a suffix gets the filter's before the dialog asks
    // about a file of that name: "No" keeps the old one.
    const QString folder = dir.filePath(QStringLiteral("replace-question"));
    QVERIFY(QDir().mkpath(folder));
    const QString old = QDir(folder).filePath(QStringLiteral("old.png"));
    QVERIFY(writeBytes(old, "an older picture"));
    QSettings().setValue(QStringLiteral("fpchart/saveFolder"), folder);
    QString question;
    int attempts = 0;
    // Remembers that the name has been typed into this dialog, so later calls only wait for the
    // question.
    QPointer<QFileDialog> shown;
    std::function<void()> answer = [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Looked at first: while the question is open, it and not the file dialog is the active
        // modal window.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            question = box->text();
            box->button(QMessageBox::No)->click();
            // A further call is needed to find the file dialog again and close it.
            QTimer::singleShot(10, answer);
            return;
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // The question has been asked and answered with No, so the file dialog is back and is
            // cancelled.
            if (!question.isEmpty()) {
                dialog->reject();
                return;
            }
            if (!shown) {
                shown = dialog;
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (!name) {
                    dialog->reject();
                    return;
                }
                name->setText(QStringLiteral("old"));
                // The question runs a loop of its own, in which this is called again.
                QTimer::singleShot(10, answer);
                QTest::keyClick(name, Qt::Key_Return);
                return;
            }
        }
        // Reached while no dialog is up, or while the name is typed but the question has not
        // appeared. The limit of 300 tries ends the waiting.
        if (++attempts < 300)
            QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);
    menuAction(*chart, "saveImage")->trigger();
    QVERIFY2(question.contains(QStringLiteral("old.png")), qPrintable(question));
    // Neither the question nor the answer No may have touched the older file.
    QCOMPARE(contents(old), QByteArray("an older picture"));
    QCOMPARE(entries(folder), QStringList {QStringLiteral("old.png")});
}

void TestChartExport::saveFailures_data()
{
    // Each way a save can fail, in each format. "disk" rows run on a tmpfs
    // of the test's own, which needs root to mount; "denied" runs as root
    // with the file-system user id of nobody (setfsuid), which takes away
    // root's right to ignore permissions, and otherwise in a folder without
    // write permission.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("old"); // an older file is there to replace
    QTest::addColumn<QString>("reason");

    const struct
    {
        const char *name;
        const char *where;
        bool old;
        QString reason;
    } cases[] = {
        {"new file on a full disk", "full", false, kNoSpace},
        {"over a file on a full disk", "full", true, kNoSpace},
        {"read-only file system", "readonly", true, kReadOnly},
        {"missing folder", "missing", false, kNoFolder},
        {"permission denied", "denied", false, kDenied},
        {"folder that is a file", "plain", false, kNotFolder},
        {"a folder of that name", "isfolder", false, kIsFolder},
    };
    // Six formats times seven cases make 42 rows, named like "PNG, missing folder".
    for (const char *format : {"PNG", "SVG", "PDF", "CSV", "TSV", "printed PDF"}) {
        for (const auto &c : cases) {
            QTest::addRow("%s, %s", format, c.name)
                << QString::fromLatin1(format) << QString::fromLatin1(c.where) << c.old << c.reason;
        }
    }
}

void TestChartExport::saveFailures()
{
    QFETCH(QString, format);
    QFETCH(QString, where);
    QFETCH(bool, old);
    QFETCH(QString, reason);
    // Gives each row a folder of its own, so a mount or a change of permissions in one cannot
    // affect another.
    static int round = 0;
    QString folder = dir.filePath(QStringLiteral("fail-%1").arg(++round));
    // The suffix alone picks the format, as the filter stays at the first one: "TSV" becomes
    // "tsv", and only the printed PDF needs a rule of its own.
    const QString suffix
        = format == QLatin1String("printed PDF") ? QStringLiteral("pdf") : format.toLower();
    QString target = folder + QStringLiteral("/Chart1.") + suffix;
    // 26 bytes repeated 150 times are 3900, so the older file takes less than one block of 4 KiB
    // on the small disk.
    const QByteArray oldBytes = QByteArray("an older file, to be kept\n").repeated(150);

    // Declared before the scope guard below, so it is destroyed after it: the rights come back
    // first, then the disk is unmounted.
    TinyDisk disk;
    bool dropRights = false;
    if (where == QLatin1String("full") || where == QLatin1String("readonly")) {
        const QString why = disk.mount(folder, 512);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        if (old)
            QVERIFY(writeBytes(target, oldBytes));
        if (where == QLatin1String("full")) {
            // More points than the disk has room for in every format.
            addNoise(4000);
            // Filled only after the older file is in place, since that file needs room as well.
            QVERIFY(disk.fill(QStringLiteral("filler"), 8192));
            QVERIFY2(disk.freeBytes() <= 8192, qPrintable(QString::number(disk.freeBytes())));
        } else {
            // Likewise only after the older file has been written, as nothing can be added later.
            QVERIFY(disk.makeReadOnly());
        }
    } else if (where == QLatin1String("missing")) {
        // Not even the folder above the missing one is made, so the check at the end can show that
        // the save did not create either.
        target = folder + QStringLiteral("/not/Chart1.") + suffix;
    } else if (where == QLatin1String("denied")) {
        QVERIFY(QDir().mkpath(folder));
        // Taking away the write permission would not stop root, which ignores it. So root gives up
        // its file-system user id, and other users change the folder's mode.
        if (geteuid() == 0)
            dropRights = true;
        else
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    } else if (where == QLatin1String("plain")) {
        QVERIFY(QDir().mkpath(dir.path()));
        // Puts a file where the target's folder would be, so the path to the target leads through
        // something that is not a folder.
        QVERIFY(writeBytes(folder, "a file where a folder should be"));
        target = folder + QStringLiteral("/Chart1.") + suffix;
    } else if (where == QLatin1String("isfolder")) {
        // Makes a folder at the very path the file should get.
        QVERIFY(QDir().mkpath(target));
    }
    // Listed after everything is prepared, so it includes the filler or the older file. In the two
    // cases without a folder there is nothing to list.
    const QStringList before = where == QLatin1String("plain") || where == QLatin1String("missing")
        ? QStringList()
        : entries(folder);
    // Runs also when a check fails and leaves the function early. Without it the following tests
    // would go on with reduced rights, and a folder without write permission would remain. It sees
    // dropRights by reference, so clearing that below turns this part off.
    const auto restore = qScopeGuard([&] {
        if (dropRights)
            ::setfsuid(0);
        if (where == QLatin1String("denied") && geteuid() != 0)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    });
    // Done as the last step before the save, so all preparations still have full rights.
    if (dropRights)
        ::setfsuid(65534);

    // Printing does not go through the menu: it reports failure by its return value and the reason
    // through the string.
    if (format == QLatin1String("printed PDF")) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        QString error;
        QVERIFY(!ChartExport::print(*chart, printer, &error));
        QCOMPARE(error, reason);
    } else {
        fileNameAnswer = target;
        filterAnswer = 0;
        ChartInteraction::setFileNameProvider(answerFileName);
        const bool data = format == QLatin1String("CSV") || format == QLatin1String("TSV");
        QAction *save = menuAction(*chart, data ? "saveData" : "saveImage");
        QVERIFY(save);
        save->trigger();
        // The box must be there as soon as the trigger returns, so it cannot be one that blocks
        // the program until it is answered.
        QMessageBox *box = saveErrorBox();
        QVERIFY(box);
        // The file and the reason in words, and the program goes on.
        QCOMPARE(box->text(),
                 QStringLiteral("Could not save “%1”:\n%2")
                     .arg(QDir::toNativeSeparators(target), reason));
        QCOMPARE(box->windowTitle(), QStringLiteral("Saving failed"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        box->close();
        QTRY_VERIFY(!saveErrorBox());
    }
    // The rights are needed again for reading the results, and must be back before the checks
    // below look into the folder.
    if (dropRights)
        ::setfsuid(0);
    dropRights = false;

    // The target exactly as it was, and nothing else left behind.
    if (old)
        QCOMPARE(contents(target), oldBytes);
    else if (where != QLatin1String("isfolder"))
        QVERIFY(!QFileInfo::exists(target));
    // A new file in the denied case starts from an empty folder, which the first condition alone
    // would skip.
    if (!before.isEmpty() || where == QLatin1String("denied"))
        QCOMPARE(entries(folder), before);
    if (where == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(chart->isVisible());
}

void TestChartExport::saveReplacesWholeFile()
{
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("replace")));
    const QString folder = dir.filePath(QStringLiteral("replace"));
    const QString file = folder + QStringLiteral("/old.csv");
    // Much longer than what replaces it: if the old file were merely written over from its start,
    // the rest of it would still be there.
    QVERIFY(writeBytes(file, QByteArray(100000, 'x')));
    // An older file keeps its permissions, whatever the umask.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
    QString error;
    QVERIFY2(ChartExport::writeFile(file, "short\n", &error), qPrintable(error));
    QCOMPARE(contents(file), QByteArray("short\n"));
    // As with statvfs, a function of the same name makes the word struct necessary.
    struct stat st
    {
    };
    QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
    // Compares the permission bits alone; the mode also holds the type of the file.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    // A link is followed: the file it points to is replaced, the link stays.
    const QString link = folder + QStringLiteral("/link.csv");
    QVERIFY(QFile::link(file, link));
    QVERIFY2(ChartExport::writeFile(link, "through the link\n", &error), qPrintable(error));
    // Replacing the link itself by a file would give the right contents under its name but leave
    // old.csv unchanged, so both are checked.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(file), QByteArray("through the link\n"));
    // A new file, and nothing but the files themselves in their folder.
    QVERIFY(ChartExport::writeFile(folder + QStringLiteral("/new.csv"), "new\n", &error));
    QCOMPARE(contents(folder + QStringLiteral("/new.csv")), QByteArray("new\n"));
    QCOMPARE(entries(folder),
             (QStringList {QStringLiteral("link.csv"), QStringLiteral("new.csv"),
                           QStringLiteral("old.csv")}));
}

void TestChartExport::killedSaveLeavesOldFile()
{
    // A process that saves a large file over an older one, killed while it
    // writes: the older file is whole, and no half-written one is there to
    // be taken for it.
    const QString folder = dir.filePath(QStringLiteral("killed"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Chart1.png");
    // 25 bytes repeated 4000 times make 100000, enough for a shortened or mixed file to show.
    const QByteArray oldBytes = QByteArray("the picture saved before\n").repeated(4000);
    QVERIFY(writeBytes(file, oldBytes));
    // The system lists open files by their real paths. If the temporary folder were reached
    // through a link, the comparison of the beginnings below would fail without this.
    const QByteArray folderPath = QFile::encodeName(QFileInfo(folder).canonicalFilePath());

    bool killed = false;
    // Up to three tries, with the second argument doubling from 128 to 256 to 512, in case the
    // writer is done before it is caught.
    for (int attempt = 0; attempt < 3 && !killed; ++attempt) {
        QProcess writer;
        // The path of the helper program, which the build has to define as a string.
        writer.setProgram(QStringLiteral(EXPORT_WRITER));
        writer.setArguments({file, QString::number(128 << attempt)});
        writer.start();
        QVERIFY(writer.waitForStarted(10000));
        const QString fds = QStringLiteral("/proc/%1/fd").arg(writer.processId());
        // Wait for a file open in the folder that has some bytes written.
        QElapsedTimer timer;
        timer.start();
        while (writer.state() == QProcess::Running && timer.elapsed() < 20000 && !killed) {
            // Each entry is a link named after a descriptor, pointing to what that has open.
            for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
                const QByteArray to
                    = QFile::encodeName(QFile::symLinkTarget(fds + QLatin1Char('/') + fd));
                // Passes over libraries, pipes and other files. Any name in the folder will do, so
                // the test need not know what the save calls its temporary file.
                if (!to.startsWith(QByteArray(folderPath + '/')))
                    continue;
                QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(writer.processId()).arg(fd));
                if (!info.open(QIODevice::ReadOnly))
                    continue;
                // The first line holds the position in the file, for example "pos:" followed by a
                // tab and 2097152.
                const QByteArray pos = info.readLine();
                // More than 1 MiB must have been written, so the kill comes in the middle of the
                // writing and not before it.
                if (pos.startsWith("pos:") && pos.mid(4).trimmed().toLongLong() > (1 << 20)) {
                    ::kill(pid_t(writer.processId()), SIGKILL);
                    killed = true;
                    break;
                }
            }
        }
        // Collects the end of the process, killed or not, before its exit status and the folder
        // are looked at.
        writer.waitForFinished(20000);
        if (killed)
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        else
            QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
        // A save that ended before it could be killed must have replaced
        // the file; put the old one back and try a larger one.
        if (!killed)
            QVERIFY(writeBytes(file, oldBytes));
    }
    // Without a kill in any try the checks below would only see the file that was put back.
    QVERIFY2(killed, "every save finished before it could be killed");
    QCOMPARE(contents(file), oldBytes);
    // Hidden names are listed too, so a partly written file would be found here whatever it is
    // called.
    QCOMPARE(entries(folder), QStringList {QStringLiteral("Chart1.png")});
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
