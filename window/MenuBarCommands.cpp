// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/MenuBarCommands.h"

#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

/// Clicks on plain commands, without the menu bar's own press and release
/// handling: each of those makes the item current again, and the menu bar
/// announces the current item as focused every time, although the pointer
/// resting on it has already done so. A press and release over commands
/// runs the command under the release, as the menu bar would.
class CommandClicks final : public QObject
{
public:
    explicit CommandClicks(QMenuBar &bar) : QObject(&bar), m_bar(&bar) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_bar)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a quick pair arrives as a double click; taking it as a press lets
        // two fast clicks run the command twice.
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Presses on menu titles, separators, disabled items or empty space, and those made
            // while a menu is open, stay with the menu bar.
            if (mouse->button() != Qt::LeftButton || !commandAt(mouse->position().toPoint())
                || menuOpen())
                return false;
            m_pressed = true;
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release is taken only if its press was, so the menu bar always sees both halves of
            // a click or neither.
            if (mouse->button() != Qt::LeftButton || !m_pressed)
                return false;
            // Cleared before the command runs, since the command may open a dialog with an event
            // loop of its own and mouse events can arrive meanwhile.
            m_pressed = false;
            if (QAction *command = commandAt(mouse->position().toPoint()))
                command->trigger();
            // Swallowed even when the pointer has left the commands: nothing runs then, and the
            // menu bar never saw the press.
            return true;
        }
        default:
            return false;
        }
    }

private:
    QAction *commandAt(QPoint pos) const
    {
        QAction *action = m_bar->actionAt(pos);
        if (!action || action->menu() || action->isSeparator() || !action->isEnabled()
            || !action->isVisible())
            return nullptr;
        return action;
    }

    bool menuOpen() const
    {
        const QAction *active = m_bar->activeAction();
        return active && active->menu() && active->menu()->isVisible();
    }

    QMenuBar *m_bar;
    bool m_pressed = false;
};

QImage drawn(const QStyle &style, QStyleOptionMenuItem option, const QWidget *widget)
{
    const QRect rect = option.rect;
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the item's corner to the image's origin; an item at x = 120 would otherwise be painted
    // outside its own small picture.
    painter.translate(-rect.topLeft());
    style.drawControl(QStyle::CE_MenuBarItem, &option, &painter, widget);
    return image;
}

} // namespace

MenuBarSelectionStyle::MenuBarSelectionStyle(QStyle *base) : QProxyStyle(base)
{
}

// Draws the item at rest, selected and pressed, and compares the pictures. A difference when
// selected gives Own, one only when pressed gives Open, and none at all gives Highlight. The
// answer is kept in m_look, so later items skip the drawing.
MenuBarSelectionStyle::Look MenuBarSelectionStyle::lookOf(const QStyleOptionMenuItem &selected,
                                                          const QWidget *widget) const
{
    if (m_look != Look::Unknown)
        return m_look;
    // Empty pictures would all compare equal and settle on Highlight for good, so this answer is
    // returned without being stored.
    if (selected.rect.isEmpty())
        return Look::Own;
    // Whether a style shows selection does not change with the item, so one
    // comparison of small pictures decides for good.
    QStyleOptionMenuItem rest = selected;
    rest.state &= ~(State_Selected | State_Sunken);
    QStyleOptionMenuItem open = selected;
    open.state |= State_Sunken;
    // Drawing goes straight to the base style; through this class it would come back to
    // drawControl() and lookOf().
    const QImage plain = drawn(*baseStyle(), rest, widget);
    if (drawn(*baseStyle(), selected, widget) != plain)
        m_look = Look::Own;
    else if (drawn(*baseStyle(), open, widget) != plain)
        m_look = Look::Open;
    else
        m_look = Look::Highlight;
    return m_look;
}

void MenuBarSelectionStyle::drawControl(ControlElement element, const QStyleOption *option,
                                        QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Only an item that is selected but not pressed needs help; everything else is drawn by the
    // base style as usual.
    if (element != CE_MenuBarItem || !item || !(item->state & State_Selected)
        || (item->state & State_Sunken)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    switch (lookOf(*item, widget)) {
    case Look::Unknown:
    case Look::Own:
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    case Look::Open: {
        // The option is const and belongs to the caller, so the pressed state is set on a copy.
        QStyleOptionMenuItem open = *item;
        open.state |= State_Sunken;
        QProxyStyle::drawControl(element, &open, painter, widget);
        return;
    }
    case Look::Highlight: {
        // The base style shows no difference in any state, so the item is painted here in full:
        // the highlight colour first, then the text over it.
        painter->fillRect(item->rect, item->palette.highlight());
        int alignment
            = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
        // Where the style does not underline shortcuts, the mnemonic's ampersand is still removed
        // from the text but no underline is drawn.
        if (!styleHint(SH_UnderlineShortcut, item, widget))
            alignment |= Qt::TextHideMnemonic;
        drawItemText(painter, item->rect, alignment, item->palette,
                     item->state.testFlag(State_Enabled), item->text, QPalette::HighlightedText);
        return;
    }
    }
}

void announceCommandsOnce(QMenuBar &bar)
{
    // The filter is a child of the menu bar and is destroyed with it.
    bar.installEventFilter(new CommandClicks(bar));
}
