// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "window/ErrorReporter.h"

#include <functional>
#include <memory>

class QApplication;
class QWidget;

/// Creates the application object. Where no display can be opened the
/// toolkit would abort; instead this prints one line on stderr and ends the
/// process with exit code 1.
std::unique_ptr<QApplication> createApplication(int &argc, char **argv);

using FormFactory = std::function<std::unique_ptr<QWidget>()>;

/// Creates the main window, shows it and runs the event loop until the last
/// window closes; returns the process's exit code: that of the loop (0), or 1
/// after an exception raised while starting, whose message goes to \a report
/// (by default a message box; stderr if even that fails).
int runMainWindow(const FormFactory &createForm, const ErrorReporter &report = {});
