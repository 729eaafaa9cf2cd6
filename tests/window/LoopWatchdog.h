// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>

/// Ends every event loop still running after a few seconds, so that a window
/// that no longer closes fails its test at once, saying what it waited for,
/// instead of hanging silently until ctest kills the whole test program.
class LoopWatchdog
{
public:
    explicit LoopWatchdog(const char *waitingFor, std::chrono::milliseconds limit = kLimit)
        : m_message(QByteArray("the event loop still ran after ")
                    + QByteArray::number(limit.count() / 1000) + " s waiting for " + waitingFor)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_fired = true;
            QCoreApplication::exit(kExitCode); // ends nested loops (message boxes) too
        });
        m_timer.start(limit);
    }

    bool fired() const { return m_fired; }
    const char *message() const { return m_message.constData(); }

private:
    static constexpr std::chrono::milliseconds kLimit {10000};
    static constexpr int kExitCode = 99;
    QTimer m_timer;
    QByteArray m_message;
    bool m_fired = false;
};
