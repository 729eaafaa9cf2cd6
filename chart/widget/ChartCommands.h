// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace fpchart {

class ChartContext;

/// The chart's context menu and the commands behind it: reset the view or
/// step back and forward through it, copy or save the picture (at a chosen
/// scale) or the data (as CSV or tab-separated text), with their file
/// dialogs and error messages, and print. How the menu is opened is the interaction's business;
/// what its entries do is this one's.
///
/// Both file dialogs open in the folder a file was last saved to, and the
/// picture's dialog offers the last scale chosen; both are kept with
/// QSettings, under the application's organization and name, in the group
/// "fpchart".
class ChartCommands : public QObject
{
    Q_OBJECT

public:
    /// Answers a save question in place of the file dialog: a file name,
    /// empty to cancel; std::nullopt lets the dialog ask.
    using AskFileName = std::function<std::optional<QString>(
        QWidget *parent, const QString &caption, const QString &suggested, const QString &filters,
        QString *selectedFilter)>;

    /// The picture scales offered, in image pixels per chart pixel.
    static constexpr int kScales[] = {1, 2, 4};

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

    /// Puts the picture on the clipboard at \a scale.
    void copyImage(int scale);
    void saveImage();
    void copyData();
    void saveData();
    void print();

private:
    struct SaveChoice
    {
        QString fileName;
        QString filter;
        int scale = 1;
    };
    QMenu *makeMenu();
    std::optional<SaveChoice> askSave(const QString &caption, const QString &name,
                                      const QStringList &filters, const QStringList &suffixes,
                                      bool offerScale);
    void showError(const QString &title, const QString &text);
    void showSaveError(const QString &fileName, const QString &reason);

    ChartContext &m_chart;
    ViewCommands m_view;
    AskFileName m_askFileName;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_back;
    QPointer<QAction> m_forward;
};

} // namespace fpchart
