// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The reference for the start-up benchmark: a bare window of the program's
// shape (same place and size, the same four-action menu bar, three empty
// framed labels where the charts sit), so the benchmark can tell what the
// program costs beyond Qt itself.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QRect>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Form1"));

    QMenuBar *bar = window.menuBar();
    bar->addAction(QString::fromUtf8("График"));
    bar->addAction(QString::fromUtf8("График 2"));
    bar->addAction(QString::fromUtf8("График 3"));
    QAction *exitAction = bar->addAction(QString::fromUtf8("Выход"));
    QObject::connect(exitAction, &QAction::triggered, &window, &QWidget::close);

    auto *central = new QWidget(&window);
    for (const QRect &place :
         {QRect(208, 24, 225, 197), QRect(208, 244, 505, 157), QRect(496, 24, 217, 205)}) {
        auto *panel = new QLabel(central);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setGeometry(place);
    }
    window.setCentralWidget(central);

    window.move(220, 204);
    window.resize(928, 480);
    window.show();
    return QApplication::exec();
}
