// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace fpchart {

class ChartContext;

/// The chart's context menu and the commands behind it: reset the view or
/// step back and forward through it, copy or save the picture or the data
/// (with their file dialogs and error messages), and print. How the menu is opened is the
/// interaction's business; what its entries do is this one's.
class ChartCommands : public QObject
{
    Q_OBJECT

public:
    /// Asks for the name of a file to save; empty cancels.
    using AskFileName
        = std::function<QString(QWidget *parent, const QString &caption, const QString &suggested,
                                const QString &filters, QString *selectedFilter)>;

    /// What the menu's view entries do, and whether there is a step to take.
    struct ViewCommands
    {
        std::function<void()> reset;
        std::function<void()> back;
        std::function<void()> forward;
        std::function<bool()> canGoBack;
        std::function<bool()> canGoForward;
    };

    ChartCommands(ChartContext &chart, ViewCommands view, AskFileName askFileName, QObject *parent);
    ~ChartCommands() override;

    /// The menu while it is open.
    QMenu *openMenu() const;
    /// Opens the menu at \a globalPos, made first when needed, with the
    /// steps back and forward enabled only where there is one.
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
    ViewCommands m_view;
    AskFileName m_askFileName;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_back;
    QPointer<QAction> m_forward;
};

} // namespace fpchart
