#include "window/FrameFit.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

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

void placeWithFrame(QWidget &window, const QRect &outer)
{
    // A top-level's position counts its frame; its size does not.
    window.move(outer.topLeft());
    window.resize(outer.size());
    if (auto *old
        = window.findChild<QObject *>(QStringLiteral("FrameFitter"), Qt::FindDirectChildrenOnly))
        delete old;
    new FrameFitter(window, outer.size());
}
