// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <functional>
#include <utility>

class QWidget;

/// Receives the message of an exception nobody else handled.
using ErrorReporter = std::function<void(const QString &message)>;

/// Shows \a message in a modal error box over \a parent and waits until the
/// user dismisses it.
void showErrorBox(QWidget *parent, const QString &message);

/// The message of the exception being handled; call only from a catch block.
QString currentExceptionMessage() noexcept;

/// Last resort when no box can be shown: one line on stderr.
void printError(const QString &message) noexcept;

/// Runs \a action and stops any exception it throws right here, so that none
/// unwinds through the toolkit's frames that called us. Its message goes to
/// \a report (to stderr should that fail too) and the caller carries on.
template<class Action, class Report> void runGuarded(Action &&action, Report &&report) noexcept
{
    try {
        std::forward<Action>(action)();
    } catch (...) {
        const QString message = currentExceptionMessage();
        try {
            std::forward<Report>(report)(message);
        } catch (...) {
            printError(message);
        }
    }
}
