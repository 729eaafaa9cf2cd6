// The program's start and end: the event loop around the main window, an
// exception while starting, and the built program without a display.

#include "window/Startup.h"
#include "window/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <stdexcept>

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

    QPointer<TForm1> created;
    bool plotted = false;
    const int code = runMainWindow([&] {
        auto form = std::make_unique<TForm1>();
        created = form.get();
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

    QCOMPARE(code, 0);
    QVERIFY(plotted);
    QVERIFY(created.isNull()); // freed with everything it owns
}

void TestStartup::exceptionWhileStarting()
{
    QStringList reported;
    const int code = runMainWindow(
        []() -> std::unique_ptr<QWidget> { throw std::runtime_error("cannot create the window"); },
        [&](const QString &message) { reported << message; });

    QCOMPARE(code, 1);
    QCOMPARE(reported, QStringList {QStringLiteral("cannot create the window")});
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestStartup::exceptionWhileStartingShowsBox()
{
    QString shown;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(10);

    const int code = runMainWindow([]() -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<TForm1>();
        throw std::runtime_error("window system refused the form");
    });

    QCOMPARE(code, 1);
    QCOMPARE(shown, QStringLiteral("window system refused the form"));
}

void TestStartup::noDisplay_data()
{
    QTest::addColumn<QString>("display"); // empty: not set
    QTest::addColumn<QString>("message");

    QTest::newRow("DISPLAY not set")
        << QString()
        << "function-plots: cannot open a display: could not connect to display (DISPLAY is not "
           "set)\n";
    QTest::newRow("no server at DISPLAY")
        << ":9876"
        << "function-plots: cannot open a display: could not connect to display :9876\n";
}

void TestStartup::noDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, message);

    if (!display.isEmpty() && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X9876")))
        QSKIP("an X server listens on :9876");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(FUNCTION_PLOTS_EXE), QStringList());
    QVERIFY2(program.waitForFinished(30000), "the program hangs");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort, no core
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), message);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
