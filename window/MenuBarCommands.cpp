#include "window/MenuBarCommands.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {

QImage drawn(const QStyle &style, QStyleOptionMenuItem option, const QWidget *widget)
{
    const QRect rect = option.rect;
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-rect.topLeft());
    style.drawControl(QStyle::CE_MenuBarItem, &option, &painter, widget);
    return image;
}

} // namespace

MenuBarSelectionStyle::MenuBarSelectionStyle(QStyle *base) : QProxyStyle(base)
{
}

MenuBarSelectionStyle::Look MenuBarSelectionStyle::lookOf(const QStyleOptionMenuItem &selected,
                                                          const QWidget *widget) const
{
    if (m_look != Look::Unknown)
        return m_look;
    if (selected.rect.isEmpty())
        return Look::Own;
    // Whether a style shows selection does not change with the item, so one
    // comparison of small pictures decides for good.
    QStyleOptionMenuItem rest = selected;
    rest.state &= ~(State_Selected | State_Sunken);
    QStyleOptionMenuItem open = selected;
    open.state |= State_Sunken;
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
        QStyleOptionMenuItem open = *item;
        open.state |= State_Sunken;
        QProxyStyle::drawControl(element, &open, painter, widget);
        return;
    }
    case Look::Highlight: {
        painter->fillRect(item->rect, item->palette.highlight());
        int alignment
            = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
        if (!styleHint(SH_UnderlineShortcut, item, widget))
            alignment |= Qt::TextHideMnemonic;
        drawItemText(painter, item->rect, alignment, item->palette,
                     item->state.testFlag(State_Enabled), item->text, QPalette::HighlightedText);
        return;
    }
    }
}

void showCommandSelection(QMenuBar &bar)
{
    auto *style = new MenuBarSelectionStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(&bar);
    bar.setStyle(style);
}
