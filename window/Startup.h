// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "window/ErrorReporter.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QApplication;
class QWidget;

/// A message the toolkit printed while the application object started.
struct StartupMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

/// Why no display could be opened, in a few words, from what the platform
/// plugins and their loader printed while starting (\a messages, in order)
/// and the fatal message that ended it: each plugin tried gives its own
/// cause, so a list like "wayland;xcb" names all. \a display is the
/// DISPLAY the xcb plugin was given, empty where none was set.
QString displayFailureReason(const QList<StartupMessage> &messages, const QString &fatal,
                             const QString &display);

/// Creates the application object, with the menu bar kept in the window and
/// drawn in MenuBarSelectionStyle. Where no display can be opened the
/// toolkit would abort; instead this prints one line on stderr and ends the
/// process with exit code 1.
std::unique_ptr<QApplication> createApplication(int &argc, char **argv);

using FormFactory = std::function<std::unique_ptr<QWidget>()>;

/// Creates the main window, shows it and runs the event loop until the last
/// window closes; returns the process's exit code: that of the loop (0), or 1
/// after an exception raised while starting, whose message goes to \a report
/// (by default a message box; stderr if even that fails).
int runMainWindow(const FormFactory &createForm, const ErrorReporter &report = {});
