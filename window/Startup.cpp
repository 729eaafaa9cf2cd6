// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/Startup.h"

#include "window/MenuBarCommands.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct HeldMessage
{
    QtMsgType type;
    // The toolkit passes these as string literals, so they stay valid.
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

std::vector<HeldMessage> *heldMessages = nullptr;

QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

bool isPluginLoader(const StartupMessage &m)
{
    return m.category == QLatin1String("qt.qpa.plugin");
}

// What a platform plugin says: in a qt.qpa category of its own, or as a
// system error without any category. Warnings of the default category come
// from elsewhere (the standard paths, for one) and say nothing of the display.
bool fromPlatformPlugin(const StartupMessage &m)
{
    if (isPluginLoader(m) || m.type == QtDebugMsg || m.type == QtInfoMsg)
        return false;
    return m.category.isEmpty() || m.category.startsWith(QLatin1String("qt.qpa."));
}

// The plugin the loader names: Could not load the Qt platform plugin "xcb" ...
QString pluginNamed(const StartupMessage &loader)
{
    return loader.text.section(QLatin1Char('"'), 1, 1);
}

QString withHint(QString reason, const QString &display)
{
    if (reason.endsWith(QLatin1String("display")) && display.isEmpty())
        reason += QStringLiteral(" (DISPLAY is not set)");
    return reason;
}

// The xcb plugin names one cause itself: that it could not connect. Once
// connected, it gives up without a word of its own when the connection
// breaks while it sets up, as when the X server dies or is killed; what it
// printed on the way (a keymap it could not compile, a shared-memory segment
// it could not make) is only what failed first for want of the server.
QString xcbCause(const QList<StartupMessage> &said, const QString &display)
{
    for (const StartupMessage &m : said) {
        if (m.category == QLatin1String("qt.qpa.xcb")
            && m.text.startsWith(QLatin1String("could not connect to display")))
            return withHint(firstLine(m.text), display);
    }
    return QStringLiteral("lost the connection to display %1 while starting")
        .arg(display.isEmpty() ? QStringLiteral("(default)") : display);
}

} // namespace

QString displayFailureReason(const QList<StartupMessage> &messages, const QString &fatal,
                             const QString &display)
{
    QStringList causes;
    qsizetype pluginStart = 0; // the first message of the plugin tried last
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (!isPluginLoader(messages[i]))
            continue;
        const QList<StartupMessage> said = messages.mid(pluginStart, i - pluginStart);
        pluginStart = i + 1;
        QString cause;
        if (pluginNamed(messages[i]) == QLatin1String("xcb")
            && messages[i].text.contains(QLatin1String("even though it was found")))
            cause = xcbCause(said, display);
        else if (!said.isEmpty() && fromPlatformPlugin(said.last()))
            cause = withHint(firstLine(said.last().text), display);
        else
            cause = withHint(firstLine(messages[i].text), display);
        if (!causes.contains(cause))
            causes << cause;
    }
    if (!causes.isEmpty())
        return causes.join(QStringLiteral("; "));
    for (const StartupMessage &m : messages) {
        if (m.category.startsWith(QLatin1String("qt.qpa")))
            return withHint(firstLine(m.text), display);
    }
    return firstLine(fatal);
}

namespace {

QString failureReason(const QString &fatal)
{
    QList<StartupMessage> messages;
    for (const HeldMessage &m : *heldMessages)
        messages.append({m.type, QString::fromUtf8(m.category ? m.category : ""), m.text});
    return displayFailureReason(messages, fatal, qEnvironmentVariable("DISPLAY"));
}

[[noreturn]] void exitNoDisplay(const QString &fatal)
{
    QByteArray line;
    try {
        line = (QStringLiteral("function-plots: cannot open a display: ") + failureReason(fatal))
                   .toLocal8Bit();
    } catch (...) {
        line = "function-plots: cannot open a display";
    }
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    // Nothing has been created yet that would need closing.
    std::_Exit(1);
}

void holdWhileStarting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        exitNoDisplay(text);
    try {
        heldMessages->push_back(
            {type, context.file, context.line, context.function, context.category, text});
    } catch (...) {
        // Out of memory: losing a warning beats throwing through the logger.
    }
}

/// Holds the toolkit's messages while the application object starts, so that
/// a display that cannot be opened gives one line and not a cascade.
class StartupMessages
{
public:
    StartupMessages()
    {
        heldMessages = &m_held;
        m_previous = qInstallMessageHandler(holdWhileStarting);
    }
    ~StartupMessages()
    {
        qInstallMessageHandler(m_previous);
        heldMessages = nullptr;
        for (const HeldMessage &m : m_held) {
            const QMessageLogContext context(m.file, m.line, m.function, m.category);
            qt_message_output(m.type, context, m.text);
        }
    }
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

private:
    std::vector<HeldMessage> m_held;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

std::unique_ptr<QApplication> createApplication(int &argc, char **argv)
{
    // The form is designed with its menu bar inside; and looking for a
    // global menu bar would ask the session bus, synchronously, while the
    // form is being built.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    StartupMessages hold;
    auto app = std::make_unique<QApplication>(argc, argv);
    // Before the first widget, so that none is polished twice.
    QApplication::setStyle(new MenuBarSelectionStyle);
    return app;
}

int runMainWindow(const FormFactory &createForm, const ErrorReporter &report)
{
    int exitCode = 1;
    runGuarded(
        [&] {
            std::unique_ptr<QWidget> form = createForm();
            form->show();
            exitCode = QApplication::exec();
        },
        [&](const QString &message) {
            exitCode = 1;
            if (report)
                report(message);
            else
                showErrorBox(nullptr, message);
        });
    return exitCode;
}
