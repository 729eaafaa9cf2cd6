// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// An assistive technology in miniature, for the real-window tests: it finds
// the accessibility bus through the session bus, as screen readers do, and
//
//   atspi-probe apps     prints the name of every application registered
//                        with the AT-SPI registry, one a line;
//   atspi-probe tree APP prints the name of every accessible object of the
//                        registered application APP, one a line, depth
//                        first;
//   atspi-probe describe APP
//                        prints, as "NAME: DESCRIPTION", every object of APP
//                        that has a description, one a line, depth first;
//   atspi-probe listen   registers for focus events and prints one line per
//                        event, "focus PATH NAME" (the object's accessible
//                        name), after a first line "ready"; it ends when its
//                        standard input closes.
//
// Exit codes: 0 done, 1 no accessibility bus or registry, 2 bad arguments.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>

namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString accessibleText(const QDBusConnection &bus, const QString &service, const QString &path,
                       const QString &property)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.atspi.Accessible") << property;
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 5000);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

QString accessibleName(const QDBusConnection &bus, const QString &service, const QString &path)
{
    return accessibleText(bus, service, path, QStringLiteral("Name"));
}

struct Reference
{
    QString service;
    QString path;
};

QList<Reference> childrenOf(const QDBusConnection &bus, const Reference &of)
{
    QDBusMessage call = QDBusMessage::createMethodCall(of.service, of.path,
                                                       QStringLiteral("org.a11y.atspi.Accessible"),
                                                       QStringLiteral("GetChildren"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    QList<Reference> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    // a(so): the bus name and path of each child.
    const auto list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        children.append({service, path.path()});
    }
    list.endArray();
    return children;
}

void printTree(const QDBusConnection &bus, const Reference &node, int depth, bool described)
{
    if (depth > 40)
        return;
    const QString name = accessibleName(bus, node.service, node.path);
    if (!described) {
        say(name);
    } else {
        const QString description
            = accessibleText(bus, node.service, node.path, QStringLiteral("Description"));
        if (!description.isEmpty())
            say(name + QStringLiteral(": ") + description);
    }
    for (const Reference &child : childrenOf(bus, node))
        printTree(bus, child, depth + 1, described);
}

class Listener : public QObject
{
    Q_OBJECT

public:
    explicit Listener(QDBusConnection bus) : m_bus(std::move(bus)) { }

public Q_SLOTS:
    void focus(const QDBusMessage &message)
    {
        say(QStringLiteral("focus ") + message.path() + u' '
            + accessibleName(m_bus, message.service(), message.path()));
    }

private:
    QDBusConnection m_bus;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool described = args.size() == 3 && args[1] == QLatin1String("describe");
    const bool tree = described || (args.size() == 3 && args[1] == QLatin1String("tree"));
    if (!tree
        && (args.size() != 2
            || (args[1] != QLatin1String("apps") && args[1] != QLatin1String("listen")))) {
        std::fprintf(stderr, "usage: atspi-probe apps|tree APP|describe APP|listen\n");
        return 2;
    }

    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid()) {
        std::fprintf(stderr, "atspi-probe: no accessibility bus: %s\n",
                     address.error().message().toUtf8().constData());
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "atspi-probe: cannot connect to %s\n",
                     address.value().toUtf8().constData());
        return 1;
    }

    if (args[1] != QLatin1String("listen")) {
        const Reference registry {kRegistry, kRoot};
        const QList<Reference> apps = childrenOf(bus, registry);
        for (const Reference &application : apps) {
            const QString name = accessibleName(bus, application.service, application.path);
            if (!tree)
                say(name);
            else if (name == args[2])
                printTree(bus, application, 0, described);
        }
        return 0;
    }

    Listener listener(bus);
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"),
                QStringLiteral("Focus"), &listener, SLOT(focus(QDBusMessage)));
    // Programs send only the events someone has registered for.
    QDBusMessage registration
        = QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                         kRegistry, QStringLiteral("RegisterEvent"));
    // The event, the properties to cache with it (none), any application.
    registration << QStringLiteral("focus:") << QStringList() << QString();
    const QDBusMessage registered = bus.call(registration, QDBus::Block, 5000);
    if (registered.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "atspi-probe: cannot register for focus events: %s\n",
                     registered.errorMessage().toUtf8().constData());
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

#include "atspi_probe.moc"
