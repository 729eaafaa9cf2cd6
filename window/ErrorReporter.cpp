// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/ErrorReporter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <new>

void showErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), message);
}

QString currentExceptionMessage() noexcept
{
    try {
        try {
            // Rethrows the exception being handled so that the handlers below can sort it by type.
            // With none being handled, this would end the program through std::terminate().
            throw;
        } catch (const std::bad_alloc &) {
            // std::bad_alloc derives from std::exception, so its handler has to stand before the
            // general one.
            return QCoreApplication::translate("ErrorReporter", "There is not enough memory.");
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QCoreApplication::translate("ErrorReporter", "An unknown error occurred.");
        }
    } catch (...) {
        // Out of memory while copying the message: an empty one must do.
        return {};
    }
}

void printError(const QString &message) noexcept
{
    try {
        // The conversion allocates memory and can throw; the fallback below therefore writes a
        // fixed text that needs none.
        std::fprintf(stderr, "function-plots: %s\n", message.toLocal8Bit().constData());
    } catch (...) {
        std::fputs("function-plots: an error occurred\n", stderr);
    }
}
