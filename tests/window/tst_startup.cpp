// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The program's start and end: the event loop around the main window, an
// exception while starting, and the built program without a display.

#include "window/Startup.h"
#include "window/Unit1.h"

#include "LoopWatchdog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <stdexcept>

// Exercises starting and ending at three levels. Inside the test process, runMainWindow gets
// factories that return a form or throw, and its exit code, its reports and the widgets left over
// are checked. The built program runs as a child process for the cases without a display, since a
// platform that cannot start ends the process creating the application. displayFailureReason is
// fed recorded toolkit messages directly, which covers failures hard to stage, such as an X server
// dying halfway.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowClosingEndsLoop_data();
    void windowClosingEndsLoop();
    void exceptionWhileStarting();
    void exceptionWhileStartingShowsBox();
    void noDisplay_data();
    void noDisplay();
    void failureReason_data();
    void failureReason();
};

void TestStartup::windowClosingEndsLoop_data()
{
    QTest::addColumn<bool>("closeBox");

    QTest::newRow("Выход") << false;
    QTest::newRow("close box") << true;
}

void TestStartup::windowClosingEndsLoop()
{
    QFETCH(bool, closeBox);

    // Becomes null when the form is destroyed, which shows after the loop whether runMainWindow
    // freed it.
    QPointer<TForm1> created;
    bool plotted = false;
    const LoopWatchdog watchdog(closeBox ? "the close box to end the program"
                                         : "\"Выход\" to end the program");
    const int code = runMainWindow([&] {
        auto form = std::make_unique<TForm1>();
        // Noted before ownership passes to runMainWindow with the returned pointer.
        created = form.get();
        // Fires once an event loop runs, so the commands reach a started program. The form as
        // context drops the call if the form dies first. The captured locals outlive it, because
        // runMainWindow returns before this function does.
        QTimer::singleShot(0, form.get(), [&created, &plotted, closeBox] {
            created->N1->trigger();
            plotted = created->isVisible();
            if (closeBox)
                created->windowHandle()->close(); // as the window manager asks
            else
                created->N2->trigger();
        });
        return form;
    });

    // Checked first, so that the watchdog's message is the one reported if the exit code is wrong
    // as well.
    QVERIFY2(!watchdog.fired(), watchdog.message());
    QCOMPARE(code, 0);
    QVERIFY(plotted);
    QVERIFY(created.isNull()); // freed with everything it owns
}

void TestStartup::exceptionWhileStarting()
{
    QStringList reported;
    const LoopWatchdog watchdog("the start to give up");
    // The lambda's return type is spelled out because a body that only throws would be deduced as
    // void. The second argument receives the error text, so no box has to be closed here.
    const int code = runMainWindow(
        []() -> std::unique_ptr<QWidget> { throw std::runtime_error("cannot create the window"); },
        [&](const QString &message) { reported << message; });

    QVERIFY2(!watchdog.fired(), watchdog.message());
    QCOMPARE(code, 1);
    // Comparing the whole list also proves that the error was reported exactly once.
    QCOMPARE(reported, QStringList {QStringLiteral("cannot create the window")});
    // Hidden windows are listed too, so a form or box that was merely hidden would fail this.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestStartup::exceptionWhileStartingShowsBox()
{
    QString shown;
    QTimer closer;
    // Without a reporter the error appears in a modal box, which holds up runMainWindow until it
    // is closed. The timer is therefore started beforehand and looks every 10 ms; the cast passes
    // over ticks with no modal widget or a different one.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Read before done(), after which the box may no longer exist.
            shown = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(10);

    const LoopWatchdog watchdog("the error box to show and close");
    const int code = runMainWindow([]() -> std::unique_ptr<QWidget> {
        // A form exists when the exception is thrown, unlike in the test above; unwinding destroys
        // it on the way out of the factory.
        auto form = std::make_unique<TForm1>();
        throw std::runtime_error("window system refused the form");
    });

    QVERIFY2(!watchdog.fired(), watchdog.message());
    QCOMPARE(code, 1);
    QCOMPARE(shown, QStringLiteral("window system refused the form"));
}

void TestStartup::noDisplay_data()
{
    // Variables set for the program on top of an environment without any
    // display; "RUNTIME" stands for an empty runtime directory.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("cause");

    QTest::newRow("DISPLAY not set")
        << QStringList() << "could not connect to display (DISPLAY is not set)";
    // A display number this high is unlikely to be in use; noDisplay skips the row if its socket
    // exists.
    QTest::newRow("no server at DISPLAY")
        << QStringList {QStringLiteral("DISPLAY=:9876")} << "could not connect to display :9876";
    // The name is looked up in XDG_RUNTIME_DIR, which is empty here, hence "No such file or
    // directory".
    QTest::newRow("wayland without a compositor")
        << QStringList {QStringLiteral("QT_QPA_PLATFORM=wayland"),
                        QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
        << "Failed to create wl_display (No such file or directory)";
    QTest::newRow("no such platform plugin")
        << QStringList {QStringLiteral("QT_QPA_PLATFORM=nosuch")}
        << "Could not find the Qt platform plugin \"nosuch\" in \"\"";
    // Qt tries the listed platforms in order, and the line must give both causes in that order,
    // joined by "; ".
    QTest::newRow("wayland, then xcb")
        << QStringList {QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"),
                        QStringLiteral("DISPLAY=:9876")}
        << "Failed to create wl_display (No such file or directory); could not connect to "
           "display :9876";
}

void TestStartup::noDisplay()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, cause);

    if (settings.contains(QStringLiteral("DISPLAY=:9876"))
        && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X9876")))
        QSKIP("an X server listens on :9876");
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each of these could lead the child to a display or another platform plugin on the machine
    // running the tests. They go before the row's settings are added, so a row can set them again.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "QT_QPA_PLATFORMTHEME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Splits at the first "=" only: "DISPLAY=:9876" gives the name DISPLAY and the value ":9876",
    // and a further "=" would stay in the value.
    for (const QString &setting : settings)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(FUNCTION_PLOTS_EXE), QStringList());
    QVERIFY2(program.waitForFinished(30000), "the program hangs");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort, no core
    QCOMPARE(program.exitCode(), 1);
    // The whole error output is compared, so anything the toolkit prints besides this one line
    // fails the test.
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()),
             QStringLiteral("function-plots: cannot open a display: ") + cause + u'\n');
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

void TestStartup::failureReason_data()
{
    // What the toolkit printed (category, text) while it failed to start,
    // as it prints it, and the cause the one line must name.
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("cause");

    // Printed whenever the xcb plugin fails, whatever the reason, so it never appears in an
    // expected cause; alone, it means that the plugin named none.
    const QString loadXcb = QStringLiteral(
        "qt.qpa.plugin|Could not load the Qt platform plugin \"xcb\" in \"\" even though it was "
        "found.");
    QTest::newRow("no server")
        << QStringList {QStringLiteral("qt.qpa.xcb|could not connect to display :7"), loadXcb}
        << ":7"
        << "could not connect to display :7";
    // The printed text ends after "display " because the name is empty; the expected cause fills
    // that gap with the note in brackets.
    QTest::newRow("DISPLAY not set")
        << QStringList {QStringLiteral("qt.qpa.xcb|could not connect to display "), loadXcb} << ""
        << "could not connect to display (DISPLAY is not set)";
    // X killed while the plugin set up its connection: it gives up saying
    // nothing of its own, or only what failed first without a server.
    QTest::newRow("killed, plugin silent") << QStringList {loadXcb} << ":0"
                                           << "lost the connection to display :0 while starting";
    // The keymap message is a consequence, not the cause, so it must not be quoted; the same holds
    // for the extension messages in the next row.
    QTest::newRow("killed during the keymap")
        << QStringList {QStringLiteral("qt.qpa.keyboard|failed to compile a keymap"), loadXcb}
        << ":0"
        << "lost the connection to display :0 while starting";
    QTest::newRow("killed during the extensions")
        << QStringList {QStringLiteral("qt.qpa.xcb|failed to initialize XRandr 1.2"),
                        QStringLiteral("qt.qpa.xcb|X server does not support XInput 2"), loadXcb}
        << ":3"
        << "lost the connection to display :3 while starting";
    // The first message has an empty category, so its text starts right after the bar. Each
    // platform adds its own cause, in the order tried.
    QTest::newRow("wayland said why, xcb killed")
        << QStringList {QStringLiteral("|Failed to create wl_display (No such file or directory)"),
                        QStringLiteral("qt.qpa.plugin|Could not load the Qt platform plugin "
                                       "\"wayland\" in \"\" even though it was found."),
                        loadXcb}
        << ":0"
        << "Failed to create wl_display (No such file or directory); lost the connection to "
           "display :0 while starting";
    QTest::newRow("no such plugin") << QStringList {QStringLiteral(
        "qt.qpa.plugin|Could not find the Qt platform plugin \"nosuch\" in \"\"")}
                                    << ":0"
                                    << "Could not find the Qt platform plugin \"nosuch\" in \"\"";
    // With no messages, the cause falls back to the first line of the fatal text.
    QTest::newRow("nothing printed") << QStringList() << ":0"
                                     << "This application failed to start";
}

void TestStartup::failureReason()
{
    QFETCH(QStringList, printed);
    QFETCH(QString, display);
    QFETCH(QString, cause);

    QList<StartupMessage> messages;
    // Cuts at the first bar: "qt.qpa.xcb|could not connect to display :7" becomes the category
    // qt.qpa.xcb and the text after it.
    for (const QString &line : printed)
        messages.append({QtWarningMsg, line.section(QLatin1Char('|'), 0, 0),
                         line.section(QLatin1Char('|'), 1)});
    // Two lines on purpose: only the first may reach the result, as the cause has to fit on one
    // line.
    const QString fatal = QStringLiteral("This application failed to start\nbecause ...");
    QCOMPARE(displayFailureReason(messages, fatal, display), cause);
}

// The forms and the message box are widgets, so the tests need a full application; all the
// in-process event loops run in this one.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
