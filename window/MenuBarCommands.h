// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QProxyStyle>

class QMenuBar;
class QStyleOptionMenuItem;

/// A menu bar's style that always shows which item is selected. The menu bar
/// asks its style to draw the item under the pointer, or the one reached
/// with Alt and the arrow keys, as selected; Fusion shows that only while
/// the item's menu is open, so an item that is a plain command never looks
/// any different. This keeps the base style's own look for a selected item
/// where it has one, else takes its look of an open item, and where that
/// looks like the rest too, paints the palette's highlight behind the text.
/// The program makes it the application's style, over the one the desktop
/// or the command line chooses, before any widget exists.
class MenuBarSelectionStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    /// Takes ownership of \a base (nullptr: the style the application would
    /// otherwise have, which honours -style and QT_STYLE_OVERRIDE).
    explicit MenuBarSelectionStyle(QStyle *base = nullptr);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

private:
    enum class Look { Unknown, Own, Open, Highlight };
    Look lookOf(const QStyleOptionMenuItem &selected, const QWidget *widget) const;

    mutable Look m_look = Look::Unknown;
};

/// Lets a click on a menu bar's plain command tell assistive technology once
/// that the item has the focus, as the pointer arrives: the menu bar would
/// announce the same item again on the press and on the release. Items with
/// submenus behave as before.
void announceCommandsOnce(QMenuBar &bar);
