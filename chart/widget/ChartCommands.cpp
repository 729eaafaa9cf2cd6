// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartCommands.h"

#include <fpchart/ExportFormats.h>

#include "widget/ChartContext.h"
#include "widget/ChartData.h"
#include "widget/ChartPicture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace fpchart {

namespace {

// Makes the chart's context menu when it is first wanted and runs its entries. View entries call
// back into the interaction; copy, save and print take their content from ChartPicture or
// ChartData and pass it to the clipboard, a file or a printer. Both save commands go through
// askSave, which settles file name, filter and scale before any content is made. The folder and
// scale chosen outlive the object in QSettings, and failures that a command detects end in one
// message box.
const QString kFolderKey = QStringLiteral("fpchart/saveFolder");
const QString kScaleKey = QStringLiteral("fpchart/pictureScale");

/// The folder a file was last saved to, while it exists; else the home folder.
QString lastFolder()
{
    const QString folder = QSettings().value(kFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberFolder(const QString &fileName)
{
    // absolutePath() drops the file name and resolves a relative one, so the stored folder means
    // the same when a later run starts in another directory.
    QSettings().setValue(kFolderKey, QFileInfo(fileName).absolutePath());
}

// Settings can hold any number, so a stored 3 is refused here and lastScale falls back to the
// screen. The scale box in askSave relies on this to find its entry.
bool offered(int scale)
{
    return std::find(std::begin(ChartCommands::kScales), std::end(ChartCommands::kScales), scale)
        != std::end(ChartCommands::kScales);
}

/// The scale last chosen, else the one nearest the screen's.
int lastScale(const QWidget &chart)
{
    bool ok = false;
    const int scale = QSettings().value(kScaleKey).toInt(&ok);
    // With nothing stored, toInt() clears ok, so a first run takes the screen's scale.
    if (ok && offered(scale))
        return scale;
    const double screen = chart.devicePixelRatioF();
    // A ratio of 1.25 gives 1, 1.5 and 2.5 give 2, and 3 gives 4: the result is one of kScales in
    // each case.
    return screen >= 3 ? 4 : screen >= 1.5 ? 2 : 1;
}

QString baseName(const QWidget &chart)
{
    return chart.objectName().isEmpty() ? QStringLiteral("chart") : chart.objectName();
}

} // namespace

// The chart is kept by reference and must outlive this object. The view callbacks are called
// without a check, so each must be set; askFileName may be empty, and then the dialog asks.
ChartCommands::ChartCommands(ChartContext &chart, ViewCommands view, AskFileName askFileName,
                             QObject *parent)
    : QObject(parent), m_chart(chart), m_view(std::move(view)),
      m_askFileName(std::move(askFileName))
{
}

ChartCommands::~ChartCommands()
{
    // The menu is the chart widget's child, not this object's, so it would stay behind without
    // this. If the widget went first, the QPointer is null and the delete does nothing.
    delete m_menu;
}

QMenu *ChartCommands::openMenu() const
{
    // A closed menu is kept for the next opening, so existing is not enough: it must be visible
    // too.
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

void ChartCommands::popup(QPoint globalPos)
{
    if (!m_menu)
        m_menu = makeMenu();
    // Asked at each opening, since the menu is reused while the history moves on. Both actions are
    // set in makeMenu and belong to the menu, so they exist whenever it does.
    m_back->setEnabled(m_view.canGoBack());
    m_forward->setEnabled(m_view.canGoForward());
    m_menu->popup(globalPos);
}

void ChartCommands::languageChanged()
{
    // An open menu keeps its old texts rather than vanish under the user. Deleting a closed one
    // clears the QPointers to it and its actions, which makes popup build a new one.
    if (m_menu && !m_menu->isVisible())
        delete m_menu;
}

QMenu *ChartCommands::makeMenu()
{
    // A window of its own; the chart deletes it with itself.
    auto *menu = new QMenu(&m_chart.widget());
    menu->setObjectName(QStringLiteral("chartContextMenu"));
    // The command is copied into the connection, which lives on after makeMenu returns. Having
    // this object as context ends the connection when the object is destroyed.
    const auto add = [this](QMenu *to, const QString &name, const QString &text, auto command) {
        QAction *action = to->addAction(text);
        action->setObjectName(name);
        // A failing command must not unwind through the menu's signal.
        connect(action, &QAction::triggered, this, [command] {
            try {
                command();
            } catch (const std::exception &e) {
                qWarning("ChartCommands: %s", e.what());
            } catch (...) {
                qWarning("ChartCommands: unknown exception");
            }
        });
        return action;
    };
    // The keys the chart answers to, shown beside the entries. Actions only
    // in a context menu take no shortcuts themselves: the chart does.
    const auto keys = [](QAction *action, const QKeySequence &sequence) {
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    keys(add(menu, QStringLiteral("resetZoom"), tr("Reset zoom"), [this] { m_view.reset(); }),
         QKeySequence(Qt::Key_Home));
    m_back = add(menu, QStringLiteral("stepBack"), tr("Step back"), [this] { m_view.back(); });
    keys(m_back, QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = add(menu, QStringLiteral("stepForward"), tr("Step forward"),
                    [this] { m_view.forward(); });
    keys(m_forward, QKeySequence(Qt::ALT | Qt::Key_Right));
    menu->addSeparator();
    // The picture's sizes are named as the chart's size is when the menu opens.
    QMenu *copy = menu->addMenu(tr("Copy image"));
    copy->menuAction()->setObjectName(QStringLiteral("copyImage"));
    QList<QAction *> scales;
    for (const int scale : kScales) {
        // The text stays empty here because aboutToShow fills it in before the submenu is seen.
        scales << add(copy, QStringLiteral("copyImage%1x").arg(scale), QString(),
                      [this, scale] { copyImage(scale); });
    }
    // The list is captured by value and was filled in the order of kScales, so index i means the
    // same in both. A chart of 640 by 480 gives 1280 × 960 for scale 2.
    connect(copy, &QMenu::aboutToShow, this, [this, scales] {
        const QSize size = m_chart.widget().size();
        for (int i = 0; i < scales.size(); ++i) {
            const int s = kScales[i];
            scales[i]->setText(
                tr("%1× (%2 × %3 pixels)").arg(s).arg(size.width() * s).arg(size.height() * s));
        }
    });
    add(menu, QStringLiteral("saveImage"), tr("Save image…"), [this] { saveImage(); });
    menu->addSeparator();
    add(menu, QStringLiteral("copyData"), tr("Copy data"), [this] { copyData(); });
    add(menu, QStringLiteral("saveData"), tr("Save data…"), [this] { saveData(); });
    menu->addSeparator();
    add(menu, QStringLiteral("print"), tr("Print…"), [this] { print(); });
    return menu;
}

// Filters and suffixes pair up by index, and the first filter is the one preselected. An empty
// result means the user cancelled, and callers then do nothing.
std::optional<ChartCommands::SaveChoice>
ChartCommands::askSave(const QString &caption, const QString &name, const QStringList &filters,
                       const QStringList &suffixes, bool offerScale)
{
    QWidget *parent = &m_chart.widget();
    const QString suggested = QDir(lastFolder()).filePath(name);
    SaveChoice choice;
    choice.filter = filters.value(0);
    choice.scale = lastScale(*parent);

    // There are three outcomes: no answer goes on to the dialog, an empty name cancels, and any
    // other name is final. The provider can change the filter through the pointer, even when it
    // then leaves the asking to the dialog. It is not asked for a scale, so the last one applies
    // and is not stored again.
    if (m_askFileName) {
        if (const std::optional<QString> answer = m_askFileName(
                parent, caption, suggested, filters.join(QStringLiteral(";;")), &choice.filter)) {
            if (answer->isEmpty())
                return std::nullopt;
            choice.fileName = *answer;
            rememberFolder(choice.fileName);
            return choice;
        }
    }

    QFileDialog dialog(parent, caption, QFileInfo(suggested).absolutePath(),
                       filters.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("chartSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QComboBox *scales = nullptr;
    if (offerScale) {
        // A desktop's own dialog takes no widgets of ours.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // If the layout is not a grid, the scale box is left out and the last scale stands.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *label = new QLabel(tr("&Scale:"), &dialog);
            scales = new QComboBox(&dialog);
            scales->setObjectName(QStringLiteral("scale"));
            const QSize size = parent->size();
            for (const int s : kScales) {
                scales->addItem(
                    tr("%1× (%2 × %3 pixels)").arg(s).arg(size.width() * s).arg(size.height() * s),
                    s);
            }
            // Always finds an entry, because lastScale returns only values from kScales.
            scales->setCurrentIndex(scales->findData(choice.scale));
            label->setBuddy(scales);
            // Read before anything is added, so label and box share one new row below the existing
            // ones.
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(scales, row, 1);
        }
    }
    dialog.selectNameFilter(choice.filter);
    dialog.selectFile(name);
    // A name typed without a suffix gets the chosen filter's before the
    // dialog asks whether to replace a file of that name. Qt's dialog itself
    // gives a typed suffix that of a newly chosen filter. Only pictures in
    // pixels have a scale.
    dialog.setDefaultSuffix(suffixes.value(0));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        // An unknown filter gives -1, for which value() returns an empty suffix instead of
        // failing. Index 0 is the pixel format, so callers that offer a scale must list it first.
        const qsizetype index = filters.indexOf(filter);
        dialog.setDefaultSuffix(suffixes.value(index));
        if (scales)
            scales->setEnabled(index == 0);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    choice.fileName = dialog.selectedFiles().constFirst();
    choice.filter = dialog.selectedNameFilter();
    if (scales) {
        // Also read when another filter has disabled the box, so the scale shown there is still
        // remembered.
        choice.scale = scales->currentData().toInt();
        QSettings().setValue(kScaleKey, choice.scale);
    }
    rememberFolder(choice.fileName);
    return choice;
}

void ChartCommands::copyImage(int scale)
{
    const QImage image = ChartPicture::image(m_chart, scale);
    // A null image must stop here, or it would replace what the clipboard holds.
    if (image.isNull()) {
        showError(tr("Copying failed"), tr("The picture is too large to copy at %1×.").arg(scale));
        return;
    }
    QGuiApplication::clipboard()->setImage(image);
}

void ChartCommands::saveImage()
{
    // Each filter text is translated once and kept, because the chosen filter is recognised below
    // by comparing it with these same strings.
    const QString png = tr("PNG image (*.png)");
    const QString svg = tr("SVG drawing (*.svg)");
    const QString pdf = tr("PDF document (*.pdf)");
    const std::optional<SaveChoice> choice = askSave(
        tr("Save image"), baseName(m_chart.widget()) + QStringLiteral(".png"), {png, svg, pdf},
        {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}, true);
    if (!choice)
        return;
    // The typed suffix decides; without one of ours, the chosen filter does,
    // and a name without any suffix gets the filter's.
    QString fileName = choice->fileName;
    using ChartExport::ImageFormat;
    std::optional<ImageFormat> format = ChartExport::formatForFileName(fileName);
    if (!format) {
        // A filter that is neither SVG nor PDF counts as PNG. With the PDF filter, "plot" becomes
        // "plot.pdf", while "plot.v2", if no format is found for it, keeps its name and holds a
        // PDF.
        format = choice->filter == svg ? ImageFormat::Svg
            : choice->filter == pdf    ? ImageFormat::Pdf
                                       : ImageFormat::Png;
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += *format == ImageFormat::Svg ? QStringLiteral(".svg")
                : *format == ImageFormat::Pdf       ? QStringLiteral(".pdf")
                                                    : QStringLiteral(".png");
    }
    // The picture is made in full before the file is touched, so one that is too large leaves an
    // existing file as it was.
    const QByteArray bytes = ChartPicture::imageData(m_chart, *format, choice->scale);
    QString error;
    if (bytes.isEmpty())
        showSaveError(fileName, tr("The picture is too large to make at %1×.").arg(choice->scale));
    else if (!ChartExport::writeFile(fileName, bytes, &error))
        showSaveError(fileName, error);
}

void ChartCommands::copyData()
{
    // Tabs let a spreadsheet spread the pasted text over its cells.
    QGuiApplication::clipboard()->setText(ChartData::text(m_chart, QLatin1Char('\t')));
}

void ChartCommands::saveData()
{
    const QString csv = tr("CSV table (*.csv)");
    const QString tsv = tr("Tab-separated text (*.tsv *.txt)");
    const std::optional<SaveChoice> choice
        = askSave(tr("Save data"), baseName(m_chart.widget()) + QStringLiteral(".csv"), {csv, tsv},
                  {QStringLiteral("csv"), QStringLiteral("tsv")}, false);
    if (!choice)
        return;
    // As for pictures: a .csv or .tsv name decides, else the chosen filter,
    // and a name without any suffix gets the filter's.
    QString fileName = choice->fileName;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // "a.tsv" gets tabs and "a.csv" commas under either filter. "a.txt" follows the filter: tabs
    // with the second, commas with the first.
    const bool tabs = suffix == QLatin1String("tsv")
        || (suffix != QLatin1String("csv") && choice->filter == tsv);
    if (suffix.isEmpty())
        fileName += tabs ? QStringLiteral(".tsv") : QStringLiteral(".csv");
    QString error;
    const QString text = ChartData::text(m_chart, tabs ? QLatin1Char('\t') : QLatin1Char(','));
    if (!ChartExport::writeFile(fileName, text.toUtf8(), &error))
        showSaveError(fileName, error);
}

void ChartCommands::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog names a file to print to after the document.
    printer.setDocName(ChartPicture::title(m_chart.widget()));
    // The dialog writes the user's choices into this printer, which is then drawn on, so it must
    // be the same object.
    QPrintDialog dialog(&printer, &m_chart.widget());
    dialog.setWindowTitle(tr("Print chart"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (ChartPicture::print(m_chart, printer, &error))
        return;
    // An output file name means the user printed to a file, so the failure is reported as one of
    // saving, with that name.
    if (printer.outputFileName().isEmpty())
        showError(tr("Printing failed"), tr("Could not print:\n%1").arg(error));
    else
        showSaveError(printer.outputFileName(), error);
}

void ChartCommands::showError(const QString &title, const QString &text)
{
    // open() returns at once, so the box must live on the heap and delete itself when closed.
    // Callers carry on without waiting for the user.
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok,
                                m_chart.widget().window());
    box->setObjectName(QStringLiteral("chartSaveError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ChartCommands::showSaveError(const QString &fileName, const QString &reason)
{
    // Both texts go into one arg() call, which replaces them in a single pass: a file called
    // "50%2.png" keeps its "%2" instead of having the reason put there.
    showError(tr("Saving failed"),
              tr("Could not save “%1”:\n%2").arg(QDir::toNativeSeparators(fileName), reason));
}

} // namespace fpchart
