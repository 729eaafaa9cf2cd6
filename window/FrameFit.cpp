// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/FrameFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

struct Span
{
    int start;
    int length;
};

Span fitSpan(Span stored, Span available)
{
    if (stored.length > available.length)
        return available;
    const int last = available.start + available.length - stored.length;
    return {std::clamp(stored.start, available.start, last), stored.length};
}

/// Watches the window until its frame is known, then fits the client area.
class FrameFitter final : public QObject
{
public:
    FrameFitter(QWidget &window, QSize outer) : QObject(&window), m_window(&window), m_outer(outer)
    {
        setObjectName(QStringLiteral("FrameFitter"));
        window.installEventFilter(this);
        watchWindowHandle();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            watchWindowHandle();
        else if (watched == m_handle && event->type() == QEvent::Expose)
            fit();
        return false;
    }

private:
    void watchWindowHandle()
    {
        QWindow *handle = m_window->windowHandle();
        if (handle == nullptr || handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        m_handle->installEventFilter(this);
    }

    void fit()
    {
        if (m_window->size() != m_outer) {
            // Resized or maximised before the frame showed up: theirs now.
            finish();
            return;
        }
        const QMargins frame = m_handle->frameMargins();
        if (frame.isNull())
            return; // not framed (yet)
        finish();
        m_window->resize(m_outer.shrunkBy(frame));
    }

    void finish()
    {
        m_window->removeEventFilter(this);
        if (m_handle)
            m_handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    QSize m_outer;
};

} // namespace

QRect fitFrame(const QRect &stored, const QRect &available)
{
    if (available.isEmpty())
        return stored;
    const Span x = fitSpan({stored.x(), stored.width()}, {available.x(), available.width()});
    const Span y = fitSpan({stored.y(), stored.height()}, {available.y(), available.height()});
    return {x.start, y.start, x.length, y.length};
}

void placeWithFrame(QWidget &window, const QRect &stored)
{
    QScreen *screen = QGuiApplication::screenAt(stored.center());
    if (screen == nullptr)
        screen = window.screen();
    QRect area = screen ? screen->availableGeometry() : QRect();
    if (screen && !area.contains(stored) && screen->devicePixelRatio() > 1.0) {
        // The frame's margins reach us rounded to whole device-independent
        // pixels, so a frame pushed against an edge could stand out by part
        // of one on a scaled screen: keep one pixel clear.
        area = area.marginsRemoved(QMargins(1, 1, 1, 1));
    }
    const QRect outer = fitFrame(stored, area);

    // A top-level's position counts its frame; its size does not.
    window.move(outer.topLeft());
    window.resize(outer.size());
    if (auto *old
        = window.findChild<QObject *>(QStringLiteral("FrameFitter"), Qt::FindDirectChildrenOnly))
        delete old;
    new FrameFitter(window, outer.size());
}
