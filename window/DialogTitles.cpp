// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/DialogTitles.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

int frameTitleHeight(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    return handle && window->isVisible() ? handle->frameMargins().top() : 0;
}

class TitleKeeper final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A message box fixes its size whenever it lays itself out (when
        // shown, on a change of language or font); each time it resizes.
        if (event->type() != QEvent::Resize)
            return false;
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || !box->isWindow() || box->windowTitle().isEmpty() || m_widening)
            return false;
        int needed = titleBarWidth(*box);
        if (const QScreen *screen = box->screen())
            needed = std::min(needed, screen->availableGeometry().width());
        if (box->width() >= needed)
            return false;
        m_widening = true;
        const QLayout *layout = box->layout();
        const int height = layout && layout->hasHeightForWidth()
            ? std::max(layout->totalHeightForWidth(needed), box->minimumHeight())
            : box->height();
        box->setFixedSize(needed, height);
        m_widening = false;
        return false;
    }

private:
    bool m_widening = false;
};

} // namespace

int titleBarWidth(const QWidget &window)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    int barHeight
        = frameTitleHeight(window.parentWidget() ? window.parentWidget()->window() : nullptr);
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (barHeight > 0)
            break;
        if (top != &window)
            barHeight = frameTitleHeight(top);
    }
    // A title bar is at least as high as its text; where no frame is known
    // yet, take one of twice that.
    barHeight = barHeight > 0 ? std::max(barHeight, metrics.height()) : 2 * metrics.height();
    return metrics.horizontalAdvance(window.windowTitle()) + 5 * barHeight;
}

void keepDialogTitlesWhole(QApplication &app)
{
    app.installEventFilter(new TitleKeeper(&app));
}
