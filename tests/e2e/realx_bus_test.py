#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The built program and the session bus, in a real X server (Xvfb with
openbox): the window must come up promptly whatever the bus does, and
assistive technology must still reach the program through a good one.

- With the test's own dbus-daemon the program starts as usual; that start
  is the yardstick.
- Against a bus that accepts connections and never answers, one that
  refuses the login, one that answers after 3 s, and with no bus address at
  all, the window is there within 2 s.
- With no bus address and a home folder nothing can be written to (where
  dbus-launch would stall for seconds), it starts about as fast as usual.
- With the accessibility bus running (activated through the good bus, as a
  desktop does), the program registers with the AT-SPI registry, and a
  click on a menu caption gives exactly one focus event for that item.

Usage: realx_bus_test.py PROGRAM ARTIFACT_DIR   (FP_ATSPI_PROBE names the
atspi-probe helper)
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""

import os
import shutil
import socket
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_test as rx  # noqa: E402
import xharness as xh  # noqa: E402
from xharness import Failure, check, log  # noqa: E402

PROMPT = 2.0  # seconds from the spawn to a visible window, whatever the bus
SLACK = 1.0  # seconds a start without a bus may take beyond the usual one


class FakeBus:
    """A Unix socket that accepts connections and then says nothing
    ("silent") or rejects every login ("refusing")."""

    def __init__(self, path, mode):
        self.mode = mode
        self.held = []
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(64)
        self.address = f"unix:path={path}"
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            if self.mode == "silent":
                self.held.append(client)
                continue
            try:
                if client.recv(256):
                    client.sendall(b"REJECTED EXTERNAL\r\n")
            except OSError:
                pass
            client.close()

    def close(self):
        self.server.close()
        for c in self.held:
            c.close()


class SlowBus:
    """A Unix socket in front of a real bus that passes everything on, but
    holds each of the bus's answers back for `delay` seconds."""

    def __init__(self, path, target, delay):
        self.target, self.delay = target, delay
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(64)
        self.address = f"unix:path={path}"
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            bus = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            bus.connect(self.target)
            threading.Thread(target=self.pump, args=(client, bus, 0), daemon=True).start()
            threading.Thread(target=self.pump, args=(bus, client, self.delay),
                             daemon=True).start()

    @staticmethod
    def pump(source, sink, delay):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                time.sleep(delay)
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.server.close()


def start(session, program, artifacts, name, env):
    """Starts the program and returns (process, seconds to its window)."""
    began = time.monotonic()
    proc = xh.launch([program], env, os.path.join(artifacts, f"{name}.log"))
    try:
        session.find_window(proc.pid, "Form1", 20)
    except BaseException:
        xh.stop_process(proc)
        raise
    return proc, time.monotonic() - began


def timed_start(session, program, artifacts, name, env):
    proc, seconds = start(session, program, artifacts, name, env)
    xh.stop_process(proc)
    return seconds


def bus_runs(session, program, artifacts):
    usual = min(timed_start(session, program, artifacts, f"usual-{i}", session.env())
                for i in range(2))
    log(f"ok: with the session's own bus the window shows after {usual:.2f} s")

    empty_runtime = tempfile.mkdtemp(prefix="fp-rt-")
    # A home under a plain file: nothing can be created there, not even by root.
    blocker = os.path.join(session.tmp, "not-a-folder")
    with open(blocker, "w"):
        pass
    unwritable_home = os.path.join(blocker, "home")
    silent = FakeBus(os.path.join(session.tmp, "silent-bus"), "silent")
    refusing = FakeBus(os.path.join(session.tmp, "refusing-bus"), "refusing")
    slow = SlowBus(os.path.join(session.tmp, "slow-bus"), session.bus.path, 3.0)
    try:
        # First, while no bus has been launched for this display: once
        # dbus-launch has started one, every later start finds it.
        env = session.env(DBUS_SESSION_BUS_ADDRESS=None, XDG_RUNTIME_DIR=empty_runtime,
                          HOME=unwritable_home)
        seconds = timed_start(session, program, artifacts, "unwritable-home", env)
        if seconds > usual + SLACK:
            # A busy machine (the sanitizer suite runs many tests at once)
            # can slow one start by a second: measure the usual start again
            # now. A stall on the missing bus still fails on PROMPT.
            usual = max(usual, timed_start(session, program, artifacts, "usual-again",
                                           session.env()))
        check(seconds <= min(PROMPT, usual + SLACK),
              f"with no bus address and a home folder that cannot be written the window took "
              f"{seconds:.2f} s against {usual:.2f} s as usual")
        log(f"ok: with no bus address and a home folder that cannot be written the window "
            f"shows after {seconds:.2f} s ({usual:.2f} s as usual)")

        cases = (
            ("silent", "a bus that never answers",
             session.env(DBUS_SESSION_BUS_ADDRESS=silent.address)),
            ("refusing", "a bus that refuses the login",
             session.env(DBUS_SESSION_BUS_ADDRESS=refusing.address)),
            ("slow", "a bus that answers after 3 s",
             session.env(DBUS_SESSION_BUS_ADDRESS=slow.address)),
            ("missing", "no bus address",
             session.env(DBUS_SESSION_BUS_ADDRESS=None, XDG_RUNTIME_DIR=empty_runtime,
                         HOME=session.tmp)),
        )
        for name, what, env in cases:
            seconds = timed_start(session, program, artifacts, name, env)
            check(seconds <= PROMPT,
                  f"with {what} the window took {seconds:.2f} s, more than {PROMPT} s")
            log(f"ok: with {what} the window shows after {seconds:.2f} s")
    finally:
        silent.close()
        refusing.close()
        slow.close()
        shutil.rmtree(empty_runtime, ignore_errors=True)


def accessibility_run(session, program, artifacts):
    # The program must find the accessibility bus through the session bus.
    xh.enable_accessibility(session)
    before = xh.atspi_lines(session, "apps")
    proc, seconds = start(session, program, artifacts, "accessible",
                          session.env(HOME=session.tmp))
    listener = None
    try:
        xh.wait_until(lambda: "function-plots" in xh.atspi_lines(session, "apps"), 30, 0.2,
                      "the program to register with the AT-SPI registry")
        log(f"ok: the window shows after {seconds:.2f} s and the program registers with the "
            f"AT-SPI registry (applications: {before} before, "
            f"{xh.atspi_lines(session, 'apps')} after)")

        win = rx.Window(session, proc, artifacts, "accessible")
        _, content = win.capture("start")
        charts, targets = rx.find_layout(content)
        listener = xh.atspi_probe(session, "listen")
        ready = listener.stdout.readline().strip()
        check(ready == "ready", f"atspi-probe listen did not get ready: {ready!r} "
              f"{listener.stderr.read() if listener.poll() is not None else ''}")
        events = []
        threading.Thread(target=lambda: events.extend(iter(listener.stdout.readline, "")),
                         daemon=True).start()
        caption = "График 2"
        x, y = targets[caption]
        # Onto the caption, rest, then click: as a person does.
        session.move_pointer(win.client[0] + x, win.client[1] + y)
        time.sleep(0.5)
        session.run(["xdotool", "click", "1"])
        win.wait_for_red(charts[rx.SHOWN_IN[caption]], rx.CURVE_MIN)
        time.sleep(1.0)  # for any late event
        on_item = [e for e in events if e.rstrip("\n").endswith(" " + caption)]
        with open(os.path.join(artifacts, "focus-events.log"), "w") as f:
            f.writelines(events)
        check(len(on_item) == 1,
              f'pointing at "{caption}" and clicking it gave {len(on_item)} focus events for '
              f"the item, expected 1 (focus-events.log)")
        log(f'ok: pointing at "{caption}" and clicking it gives one focus event for the item '
            f"({len(events)} focus events in all)")
    finally:
        if listener:
            listener.stdin.close()
            xh.stop_process(listener)
        xh.stop_process(proc)


def main(argv):
    def body(program, artifacts):
        with xh.XSession(artifacts) as session:
            log(f"ok: Xvfb on {session.display} with openbox and a bus of its own")
            bus_runs(session, program, artifacts)
            accessibility_run(session, program, artifacts)
    return xh.x_script(argv, __doc__, body)


if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
