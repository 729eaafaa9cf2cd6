// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// A test probe loaded into the built program as a Qt generic plugin
// (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=fpprobe), for window systems the
// real-window test cannot drive from outside, such as a headless Wayland
// compositor without input devices. It answers one line on stdout for each
// command read from stdin:
//   exposed      -> "exposed WxH" once the window "Form1" is shown and exposed
//   grab PATH    -> "grabbed WxH" after saving the window's own picture
//   close        -> "closing", then asks the window to close, the same call
//                   the Wayland platform makes on the compositor's close request
// A command it does not know gets "error ...".

#include <QApplication>
#include <QGenericPlugin>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

QWidget *form()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("Form1"))
            return w;
    }
    return nullptr;
}

void reply(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray sizeOf(const QSize &size)
{
    return QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
}

class FormProbe final : public QObject
{
public:
    FormProbe() : m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &FormProbe::readInput);
        m_poll.setInterval(50);
        connect(&m_poll, &QTimer::timeout, this, &FormProbe::checkExposed);
    }

private:
    void readInput()
    {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            m_input.setEnabled(false); // the driver went away
            return;
        }
        m_pending.append(chunk, static_cast<qsizetype>(n));
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            run(line);
        }
    }

    void run(const QByteArray &line)
    {
        const qsizetype space = line.indexOf(' ');
        const QByteArray command = space < 0 ? line : line.left(space);
        const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
        QWidget *window = form();
        if (command == "exposed") {
            m_poll.start();
            checkExposed();
        } else if (!window) {
            reply("error no window Form1");
        } else if (command == "grab") {
            const QPixmap picture = window->grab();
            if (picture.save(QString::fromLocal8Bit(argument), "PNG"))
                reply("grabbed " + sizeOf(picture.size()));
            else
                reply("error cannot save " + argument);
        } else if (command == "close") {
            reply("closing");
            window->windowHandle()->close();
        } else {
            reply("error unknown command " + command);
        }
    }

    void checkExposed()
    {
        QWidget *window = form();
        if (window && window->windowHandle() && window->windowHandle()->isExposed()) {
            m_poll.stop();
            reply("exposed " + sizeOf(window->size()));
        }
    }

    QSocketNotifier m_input;
    QTimer m_poll;
    QByteArray m_pending;
};

class FormProbePlugin final : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "fpprobe.json")

public:
    QObject *create(const QString &key, const QString & /*parameters*/) override
    {
        if (key != QLatin1String("fpprobe"))
            return nullptr;
        return new FormProbe; // the application deletes it as it ends
    }
};

} // namespace

#include "FormProbe.moc"
