// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The guard around the session bus: what the probe makes of real and fake
// buses (a private dbus-daemon, a socket that never answers, servers that
// refuse), how long it waits, and what it leaves in the environment.

#include "window/SessionBus.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

// Two dbus-daemon processes and three socket servers start once, in initTestCase, and serve every
// later test, because the data tables build their addresses from them. The probe table pairs each
// address with the BusAnswer expected and times the call; the guard tables put an address in the
// environment, call guardSessionBus and read the variable back. EnvironmentSetting restores what a
// row changed when that row returns, so rows do not affect one another. The metatype declaration
// lets BusAnswer travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(BusAnswer)

namespace {

// The limit given to both the probe and the guard. A silent bus must take from 300 to 999 ms to be
// given up; any other answer must arrive in under 300 ms.
constexpr auto kPatience = 300ms;

/// A server on a Unix socket that behaves as no bus should: it listens and
/// never accepts (silent), or accepts and answers every AUTH with REJECTED,
/// or accepts and hangs up.
class FakeBus
{
public:
    // Silent needs no thread: the kernel completes a connection from the listen queue, so a client
    // can connect and send its login, but no reply ever comes.
    enum class Mode { Silent, Rejects, HangsUp };

    // The socket is bound and listening before the constructor returns, so a client may connect at
    // once, with no wait for the thread.
    FakeBus(const QString &path, Mode mode) : m_mode(mode)
    {
        // Close-on-exec keeps the listening socket out of daemons started later through QProcess;
        // an inherited copy would hold it open after the destructor has closed this one.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // Copies the name without its terminator; the zero fill of the structure supplies it.
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        // In Silent mode nothing leaves the queue, so the connections of all rows add up and the
        // backlog of 16 has to hold them.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_fd, 16) != 0)
            qFatal("cannot listen on %s", name.constData());
        if (mode != Mode::Silent)
            m_thread = std::thread([this] { serve(); });
    }
    ~FakeBus()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        // Shutting the socket down wakes a thread blocked in accept, which a close alone would not
        // do; accept then fails and serve returns. The join must follow, as destroying a joinable
        // std::thread ends the process.
        if (m_thread.joinable())
            m_thread.join();
    }
    // The thread holds a pointer to this object and the destructor closes the descriptor, so there
    // can be only one owner, at a fixed address.
    FakeBus(const FakeBus &) = delete;
    FakeBus &operator=(const FakeBus &) = delete;

private:
    // Handles one client at a time and hangs up after at most one reply, until accept fails.
    void serve()
    {
        for (;;) {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            if (m_mode == Mode::Rejects) {
                char buffer[256];
                // Whatever arrives first counts as the login; it is not parsed.
                if (::recv(client, buffer, sizeof buffer, 0) > 0) {
                    // The size less one leaves out the terminating NUL, so 19 bytes go out.
                    // MSG_NOSIGNAL turns a client that has already left into an error instead of a
                    // SIGPIPE that would kill the test.
                    static const char reply[] = "REJECTED EXTERNAL\r\n";
                    ::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
                }
            }
            ::close(client);
        }
    }

    Mode m_mode;
    int m_fd = -1;
    std::thread m_thread;
};

/// A private dbus-daemon listening on the given address.
class RealBus
{
public:
    // The daemon prints its address on descriptor 1 once it is listening, so reading that line
    // both learns the address and waits for readiness. With --nofork the daemon stays the direct
    // child that terminate() reaches.
    explicit RealBus(const QString &listen)
    {
        m_daemon.start(QStringLiteral(FP_DBUS_DAEMON),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--address=") + listen,
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }
    ~RealBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    RealBus(const RealBus &) = delete;
    RealBus &operator=(const RealBus &) = delete;

    /// The address the daemon says it listens on; empty if it did not start.
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

/// Sets or unsets one environment variable and puts it back on destruction.
class EnvironmentSetting
{
public:
    // Keeps the name pointer itself, so the name must outlive the object; the callers pass string
    // literals.
    EnvironmentSetting(const char *name, const std::optional<QByteArray> &value) : m_name(name)
    {
        // Copied before set() runs, because setenv may invalidate what getenv returned. A variable
        // that was unset leaves m_old empty, and the destructor then unsets it again.
        if (const char *old = std::getenv(name))
            m_old = QByteArray(old);
        set(value);
    }
    ~EnvironmentSetting() { set(m_old); }
    EnvironmentSetting(const EnvironmentSetting &) = delete;
    EnvironmentSetting &operator=(const EnvironmentSetting &) = delete;

private:
    // No value unsets the variable, while an empty byte array sets it to an empty string; the
    // guard tests need both cases.
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            ::setenv(m_name, value->constData(), 1);
        else
            ::unsetenv(m_name);
    }
    const char *m_name;
    std::optional<QByteArray> m_old;
};

std::optional<QByteArray> environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<QByteArray>(QByteArray(value)) : std::nullopt;
}

} // namespace

class TestSessionBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void probe_data();
    void probe();
    void guard_data();
    void guard();
    void accessibilityBus_data();
    void accessibilityBus();

private:
    // Declared before the servers and so destroyed after them: the directory of their sockets
    // outlives them.
    QTemporaryDir m_dir;
    std::unique_ptr<RealBus> m_bus;
    std::unique_ptr<RealBus> m_abstractBus;
    std::unique_ptr<FakeBus> m_silent;
    std::unique_ptr<FakeBus> m_rejecting;
    std::unique_ptr<FakeBus> m_hangingUp;
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    QString unixAddress(const char *name) const
    {
        return QStringLiteral("unix:path=") + path(name);
    }
};

// Runs before any data function, which may therefore use the members. A failed check here returns
// early, and Qt Test then runs none of the tests.
void TestSessionBus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_bus = std::make_unique<RealBus>(unixAddress("bus"));
    QVERIFY2(!m_bus->address().isEmpty(), "the private dbus-daemon did not start");
    // An abstract name lives outside the file system, so the temporary directory cannot keep it
    // unique; the process id does.
    m_abstractBus = std::make_unique<RealBus>(QStringLiteral("unix:abstract=fp-sessionbus-test-")
                                              + QString::number(::getpid()));
    QVERIFY2(!m_abstractBus->address().isEmpty(), "the abstract-socket dbus-daemon did not start");
    m_silent = std::make_unique<FakeBus>(path("silent"), FakeBus::Mode::Silent);
    m_rejecting = std::make_unique<FakeBus>(path("rejecting"), FakeBus::Mode::Rejects);
    m_hangingUp = std::make_unique<FakeBus>(path("hanging-up"), FakeBus::Mode::HangsUp);
}

void TestSessionBus::probe_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<BusAnswer>("answer");

    const QString bus = m_bus->address();
    const QString silent = unixAddress("silent");
    const QString none = unixAddress("nothing-here");
    QTest::newRow("a running bus") << bus << BusAnswer::Answers;
    QTest::newRow("on an abstract socket") << m_abstractBus->address() << BusAnswer::Answers;
    // Turns unix:path=/tmp/x/bus into unix:path=%2ftmp%2fx%2fbus, which must decode to the same
    // socket.
    QTest::newRow("escaped path")
        << QString(unixAddress("bus")).replace(QLatin1Char('/'), QStringLiteral("%2f"))
        << BusAnswer::Answers;
    QTest::newRow("silent") << silent << BusAnswer::Silent;
    QTest::newRow("nothing listening") << none << BusAnswer::Refuses;
    QTest::newRow("rejects the login") << unixAddress("rejecting") << BusAnswer::Refuses;
    QTest::newRow("hangs up") << unixAddress("hanging-up") << BusAnswer::Refuses;
    // An entry that cannot be connected to is passed over in favour of the next.
    QTest::newRow("unreachable, then running") << none + u';' + bus << BusAnswer::Answers;
    // libdbus stays with the first entry that connects, however it behaves.
    QTest::newRow("silent, then running") << silent + u';' + bus << BusAnswer::Silent;
    QTest::newRow("running, then silent") << bus + u';' + silent << BusAnswer::Answers;
    QTest::newRow("tcp, nothing listening")
        << QStringLiteral("tcp:host=127.0.0.1,port=1") << BusAnswer::Refuses;
    QTest::newRow("tcp by host name")
        << QStringLiteral("tcp:host=bus.example,port=4000") << BusAnswer::Unknown;
    QTest::newRow("launchd") << QStringLiteral("launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET")
                             << BusAnswer::Unknown;
    // Unknown must also come within the patience, so the silent second entry cannot have been
    // waited out.
    QTest::newRow("unknown first, silent second")
        << QStringLiteral("unixexec:path=/bin/true;") + silent << BusAnswer::Unknown;
    // Malformed and empty addresses count as Refuses, not as Unknown.
    QTest::newRow("no value") << QStringLiteral("unix:path") << BusAnswer::Refuses;
    QTest::newRow("bad escape") << QStringLiteral("unix:path=/tmp/%zz") << BusAnswer::Refuses;
    QTest::newRow("empty") << QString() << BusAnswer::Refuses;
}

void TestSessionBus::probe()
{
    QFETCH(QString, address);
    QFETCH(BusAnswer, answer);

    QElapsedTimer timer;
    timer.start();
    const BusAnswer got = probeBus(address.toStdString(), kPatience);
    const auto took = std::chrono::milliseconds(timer.elapsed());
    // Compared first, so the time is judged only for a correct answer.
    QCOMPARE(got, answer);
    // Silence costs the patience and not much more; anything else is quick.
    if (answer == BusAnswer::Silent)
        QVERIFY2(took >= kPatience && took < kPatience + 700ms,
                 qPrintable(QStringLiteral("gave up after %1 ms").arg(took.count())));
    else
        QVERIFY2(took < kPatience, qPrintable(QStringLiteral("took %1 ms").arg(took.count())));
}

void TestSessionBus::guard_data()
{
    QTest::addColumn<QString>("given"); // "-" for unset
    QTest::addColumn<bool>("runtimeBus"); // XDG_RUNTIME_DIR holds a running bus
    QTest::addColumn<QString>("left"); // "-" for unset

    const QString bus = m_bus->address();
    const QString disabled = QStringLiteral("disabled:");
    QTest::newRow("running") << bus << false << bus;
    // Among the unix addresses only the silent one is replaced; one that refuses or has no
    // listener fails quickly and stays as given.
    QTest::newRow("silent") << unixAddress("silent") << false << disabled;
    QTest::newRow("refusing") << unixAddress("rejecting") << false << unixAddress("rejecting");
    QTest::newRow("nothing listening")
        << unixAddress("nothing-here") << false << unixAddress("nothing-here");
    QTest::newRow("launchd") << QStringLiteral("launchd:env=X") << false
                             << QStringLiteral("launchd:env=X");
    QTest::newRow("unset, nothing to find") << QStringLiteral("-") << false << disabled;
    // A variable set to nothing is treated like an unset one.
    QTest::newRow("empty, nothing to find") << QString() << false << disabled;
    QTest::newRow("autolaunch") << QStringLiteral("autolaunch:") << false << disabled;
    // With a bus in the runtime directory the variable stays unset, not filled in with that bus.
    QTest::newRow("unset, runtime bus") << QStringLiteral("-") << true << QStringLiteral("-");
}

void TestSessionBus::guard()
{
    QFETCH(QString, given);
    QFETCH(bool, runtimeBus);
    QFETCH(QString, left);

    // Maps "-" to no value, but keeps an empty text as a variable that is set and empty.
    const auto value = [](const QString &text) {
        return text == QLatin1String("-") ? std::nullopt
                                          : std::optional<QByteArray>(text.toLocal8Bit());
    };
    // A fresh directory hides any bus of the session running the tests. It is declared before the
    // daemon, so the daemon stops first.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    std::unique_ptr<RealBus> runtimeDaemon;
    if (runtimeBus) {
        runtimeDaemon = std::make_unique<RealBus>(QStringLiteral("unix:path=")
                                                  + runtime.filePath(QStringLiteral("bus")));
        QVERIFY(!runtimeDaemon->address().isEmpty());
    }
    const EnvironmentSetting runtimeDir("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const EnvironmentSetting session("DBUS_SESSION_BUS_ADDRESS", value(given));
    guardSessionBus(kPatience);
    QCOMPARE(environment("DBUS_SESSION_BUS_ADDRESS"), value(left));
}

void TestSessionBus::accessibilityBus_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("kept");

    QTest::newRow("running") << m_bus->address() << true;
    QTest::newRow("silent") << unixAddress("silent") << false;
    QTest::newRow("refusing") << unixAddress("rejecting") << true;
}

void TestSessionBus::accessibilityBus()
{
    QFETCH(QString, given);
    QFETCH(bool, kept);

    // The session bus is a running one, so only the accessibility address can give the guard
    // something to change.
    const EnvironmentSetting session("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toLocal8Bit());
    const EnvironmentSetting accessibility("AT_SPI_BUS_ADDRESS", given.toLocal8Bit());
    guardSessionBus(kPatience);
    // A silent accessibility bus has its variable removed, where a silent session bus gets
    // "disabled:".
    QCOMPARE(environment("AT_SPI_BUS_ADDRESS"),
             kept ? std::optional<QByteArray>(given.toLocal8Bit()) : std::nullopt);
    QCOMPARE(environment("DBUS_SESSION_BUS_ADDRESS"),
             std::optional<QByteArray>(m_bus->address().toLocal8Bit()));
}

// No display is needed: processes, sockets and the environment do with a core application.
QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
