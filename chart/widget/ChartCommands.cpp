// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartCommands.h"

#include <fpchart/ExportFormats.h>

#include "widget/ChartContext.h"
#include "widget/ChartData.h"
#include "widget/ChartPicture.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <exception>
#include <optional>
#include <utility>

namespace fpchart {

namespace {

QString suggestedName(const QWidget &chart, const char *suffix)
{
    const QString base
        = chart.objectName().isEmpty() ? QStringLiteral("chart") : chart.objectName();
    return QDir::home().filePath(base + QLatin1String(suffix));
}

} // namespace

ChartCommands::ChartCommands(ChartContext &chart, ViewCommands view, AskFileName askFileName,
                             QObject *parent)
    : QObject(parent), m_chart(chart), m_view(std::move(view)),
      m_askFileName(std::move(askFileName))
{
}

ChartCommands::~ChartCommands()
{
    delete m_menu;
}

QMenu *ChartCommands::openMenu() const
{
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

void ChartCommands::popup(QPoint globalPos)
{
    if (!m_menu)
        m_menu = makeMenu();
    m_back->setEnabled(m_view.canGoBack());
    m_forward->setEnabled(m_view.canGoForward());
    m_menu->popup(globalPos);
}

void ChartCommands::languageChanged()
{
    if (m_menu && !m_menu->isVisible())
        delete m_menu;
}

QMenu *ChartCommands::makeMenu()
{
    // A window of its own; the chart deletes it with itself.
    auto *menu = new QMenu(&m_chart.widget());
    menu->setObjectName(QStringLiteral("chartContextMenu"));
    const auto add = [this, menu](const QString &text, auto command) {
        QAction *action = menu->addAction(text);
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
    keys(add(tr("Reset zoom"), [this] { m_view.reset(); }), QKeySequence(Qt::Key_Home));
    m_back = add(tr("Step back"), [this] { m_view.back(); });
    keys(m_back, QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = add(tr("Step forward"), [this] { m_view.forward(); });
    keys(m_forward, QKeySequence(Qt::ALT | Qt::Key_Right));
    menu->addSeparator();
    add(tr("Copy image"), [this] { copyImage(); });
    add(tr("Save image…"), [this] { saveImage(); });
    menu->addSeparator();
    add(tr("Copy data"), [this] { copyData(); });
    add(tr("Save data…"), [this] { saveData(); });
    menu->addSeparator();
    add(tr("Print…"), [this] { print(); });
    return menu;
}

void ChartCommands::copyImage()
{
    QGuiApplication::clipboard()->setImage(
        ChartPicture::image(m_chart, m_chart.widget().devicePixelRatioF()));
}

void ChartCommands::saveImage()
{
    const QString png = tr("PNG image (*.png)");
    const QString svg = tr("SVG drawing (*.svg)");
    const QString pdf = tr("PDF document (*.pdf)");
    QString filter = png;
    QWidget *parent = &m_chart.widget();
    QString fileName
        = m_askFileName(parent, tr("Save image"), suggestedName(*parent, ".png"),
                        png + QStringLiteral(";;") + svg + QStringLiteral(";;") + pdf, &filter);
    if (fileName.isEmpty())
        return;
    using ChartExport::ImageFormat;
    std::optional<ImageFormat> format = ChartExport::formatForFileName(fileName);
    if (!format) {
        // No known suffix: take the chosen filter's and add it.
        format = filter == svg ? ImageFormat::Svg
            : filter == pdf    ? ImageFormat::Pdf
                               : ImageFormat::Png;
        fileName += *format == ImageFormat::Svg ? QStringLiteral(".svg")
            : *format == ImageFormat::Pdf       ? QStringLiteral(".pdf")
                                                : QStringLiteral(".png");
    }
    QString error;
    if (!ChartExport::writeFile(fileName, ChartPicture::imageData(m_chart, *format), &error))
        showSaveError(fileName, error);
}

void ChartCommands::copyData()
{
    QGuiApplication::clipboard()->setText(ChartData::text(m_chart, QLatin1Char('\t')));
}

void ChartCommands::saveData()
{
    QString filter;
    QWidget *parent = &m_chart.widget();
    QString fileName = m_askFileName(parent, tr("Save data"), suggestedName(*parent, ".csv"),
                                     tr("CSV table (*.csv)"), &filter);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");
    QString error;
    if (!ChartExport::writeFile(fileName, ChartData::text(m_chart, QLatin1Char(',')).toUtf8(),
                                &error))
        showSaveError(fileName, error);
}

void ChartCommands::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &m_chart.widget());
    dialog.setWindowTitle(tr("Print chart"));
    if (dialog.exec() == QDialog::Accepted)
        ChartPicture::print(m_chart, printer);
}

void ChartCommands::showSaveError(const QString &fileName, const QString &reason)
{
    auto *box = new QMessageBox(
        QMessageBox::Warning, tr("Saving failed"),
        tr("Could not save “%1”:\n%2").arg(QDir::toNativeSeparators(fileName), reason),
        QMessageBox::Ok, m_chart.widget().window());
    box->setObjectName(QStringLiteral("chartSaveError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace fpchart
