// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <string>

/// What a D-Bus address gave when asked to authenticate and say hello.
enum class BusAnswer {
    Answers, ///< a bus replied to Hello
    Refuses, ///< it failed at once: nothing listening, closed, rejected, garbled
    Silent, ///< it connected but said nothing within the time allowed
    Unknown, ///< no transport this probe can try (launchd:, unixexec:, ...)
};

/// Connects to the first reachable entry of a D-Bus server address list
/// ("unix:path=...;tcp:host=...,port=..."), as libdbus does, authenticates as
/// this user and sends Hello, giving up after \a patience in all. Nothing of
/// the toolkit is used, so it can run before the application object exists.
BusAnswer probeBus(const std::string &address, std::chrono::milliseconds patience);

/// The toolkit talks to the session bus synchronously on the main thread
/// (the accessibility bridge, the global-menu check) and waits as long as it
/// takes: a bus that accepts connections but never answers holds the window
/// back for minutes, and without any address libdbus starts dbus-launch,
/// which takes seconds where the home folder is read-only. So before the
/// application object exists this asks the bus itself, briefly: one that
/// answers, or that fails at once, is left to the toolkit; one that stays
/// silent, or none at all, is switched off for this process
/// (DBUS_SESSION_BUS_ADDRESS=disabled:, which libdbus and GLib refuse at once
/// without launching anything). A silent AT_SPI_BUS_ADDRESS is dropped, so
/// the accessibility bridge takes the guarded session bus instead. Call first
/// thing in main(), while the process has one thread.
void guardSessionBus(std::chrono::milliseconds patience = std::chrono::milliseconds(500));
