// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace fpchart {

class ChartContext;

/// The chart's context menu and the commands behind it: reset the view,
/// copy or save the picture or the data (with their file dialogs and error
/// messages), and print. How the menu is opened is the interaction's
/// business; what its entries do is this one's.
class ChartCommands : public QObject
{
    Q_OBJECT

public:
    /// Asks for the name of a file to save; empty cancels.
    using AskFileName
        = std::function<QString(QWidget *parent, const QString &caption, const QString &suggested,
                                const QString &filters, QString *selectedFilter)>;

    ChartCommands(ChartContext &chart, std::function<void()> resetView, AskFileName askFileName,
                  QObject *parent);
    ~ChartCommands() override;

    /// The menu while it is open.
    QMenu *openMenu() const;
    /// Opens the menu at \a globalPos, made first when needed.
    void popup(QPoint globalPos);
    /// Forgets a closed menu, which is made again, in the new language, when
    /// next opened.
    void languageChanged();

    void copyImage();
    void saveImage();
    void copyData();
    void saveData();
    void print();

private:
    QMenu *makeMenu();
    void showSaveError(const QString &fileName, const QString &reason);

    ChartContext &m_chart;
    std::function<void()> m_resetView;
    AskFileName m_askFileName;
    QPointer<QMenu> m_menu;
};

} // namespace fpchart
