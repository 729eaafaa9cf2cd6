#include "window/Startup.h"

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

bool isPluginLoader(const HeldMessage &m)
{
    return m.category && std::strcmp(m.category, "qt.qpa.plugin") == 0;
}

// What a platform plugin says: in a qt.qpa category of its own, or as a
// system error without any category. Warnings of the default category come
// from elsewhere (the standard paths, for one) and say nothing of the display.
bool fromPlatformPlugin(const HeldMessage &m)
{
    if (isPluginLoader(m) || m.type == QtDebugMsg || m.type == QtInfoMsg)
        return false;
    return m.category == nullptr || *m.category == '\0'
        || std::strncmp(m.category, "qt.qpa.", 7) == 0;
}

QString withHint(QString reason)
{
    if (reason.endsWith(QLatin1String("display")) && qEnvironmentVariableIsEmpty("DISPLAY"))
        reason += QStringLiteral(" (DISPLAY is not set)");
    return reason;
}

// The plugin loader says only that a platform plugin could not be loaded;
// the plugin itself said why just before ("could not connect to display :1",
// or "Failed to create wl_display (...)", which carries no category). Each
// plugin tried gives its own cause, so a list like "wayland;xcb" names all.
QString failureReason(const QString &fatal)
{
    QStringList causes;
    const std::vector<HeldMessage> &held = *heldMessages;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!isPluginLoader(held[i]))
            continue;
        const bool ownWord = i > 0 && fromPlatformPlugin(held[i - 1]);
        const QString cause = withHint(firstLine(held[ownWord ? i - 1 : i].text));
        if (!causes.contains(cause))
            causes << cause;
    }
    if (!causes.isEmpty())
        return causes.join(QStringLiteral("; "));
    for (const HeldMessage &m : held) {
        if (m.category && std::strncmp(m.category, "qt.qpa", 6) == 0)
            return withHint(firstLine(m.text));
    }
    return firstLine(fatal);
}

[[noreturn]] void exitNoDisplay(const QString &fatal)
{
    const QString line
        = QStringLiteral("function-plots: cannot open a display: ") + failureReason(fatal);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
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
    return std::make_unique<QApplication>(argc, argv);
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
