#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The built program as a native Wayland client, under a headless weston with
the CPU renderer and its own runtime directory: the program starts, the
compositor shows its window "Form1" with the menu bar and the three charts,
and closing the window ends the program with exit code 0.

The compositor has no input devices, so a test probe loaded into the program
as a Qt generic plugin (probe/FormProbe.cpp) says when the window is exposed,
saves the window's own picture and asks the window to close, the same call
the Wayland platform makes when the compositor asks. What the compositor
shows is checked in its own screenshot (weston-screenshooter, allowed by
--debug): the window's picture must appear in it pixel for pixel, and in
that picture the chart panels and the menu captions must be where designed.
The title is checked on the wire (WAYLAND_DEBUG). Wayland lets no client
place its window, so the stored position is not checked.

Usage: realwayland_test.py PROGRAM PROBE_PLUGIN_DIR ARTIFACT_DIR
Exit codes: 0 passed, 1 failed, 77 skipped (weston or Qt's wayland plugin missing).
"""

import glob
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_test as rx  # noqa: E402
import xharness as xh  # noqa: E402

SOCKET = "fp-wayland-0"
SCREEN = (1280, 1024)


def qt_wayland_plugin_present():
    found = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "qt6-wayland"],
                           capture_output=True, text=True)
    return "install ok installed" in found.stdout


def leak_suppressions(artifacts):
    """rx.leak_suppressions, plus those of the libraries only the wayland
    platform loads."""
    options = rx.leak_suppressions(artifacts)
    joined = os.path.join(artifacts, "lsan.supp")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-wayland.supp")) as f:
        extra = f.read()
    with open(joined, "a") as f:
        f.write("\n" + extra)
    return options


def asan_options():
    """The caller's ASAN_OPTIONS, with full stack unwinding: the Wayland
    libraries have no frame pointers, and a suppression can only match a
    library that appears in the allocation's stack."""
    options = [o for o in os.environ.get("ASAN_OPTIONS", "").split(":") if o]
    return ":".join(options + ["fast_unwind_on_malloc=0"])


class Weston:
    """weston with the headless back end on a socket in a runtime directory
    of its own, and a session bus of its own there (xh.SessionBus)."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.runtime = None
        self.proc = None
        self.bus = None

    def __enter__(self):
        self.runtime = tempfile.mkdtemp(prefix="fp-wl-")
        os.chmod(self.runtime, 0o700)
        try:
            self.bus = xh.SessionBus(self.runtime, self.log_dir,
                                     self.env(HOME=self.runtime, XDG_CONFIG_HOME=None,
                                              XDG_CACHE_HOME=None, XDG_DATA_HOME=None)).start()
            log = open(os.path.join(self.log_dir, "weston.log"), "wb")
            self.proc = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--no-config",
                 f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", f"--socket={SOCKET}",
                 "--idle-time=0", "--debug"],
                env=self.env(), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, preexec_fn=xh.die_with_parent)
            log.close()
            socket = os.path.join(self.runtime, SOCKET)

            def listening():
                if self.proc.poll() is not None:
                    raise xh.HarnessError("weston exited (see weston.log)")
                return os.path.exists(socket)
            xh.wait_until(listening, 30, 0.1, "weston to listen")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        xh.stop_process(self.proc)
        if self.bus:
            self.bus.stop()
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)

    def env(self, **extra):
        """A value of None in extra removes that variable."""
        env = dict(os.environ)
        for name in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY",
                     "AT_SPI_BUS_ADDRESS"):
            env.pop(name, None)
        env["XDG_RUNTIME_DIR"] = self.runtime
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def screenshot(self, path):
        """The whole output as the compositor composes it."""
        with tempfile.TemporaryDirectory() as work:
            try:
                done = subprocess.run(["weston-screenshooter"], cwd=work,
                                      env=self.env(WAYLAND_DISPLAY=SOCKET),
                                      capture_output=True, text=True, timeout=20)
            except subprocess.TimeoutExpired as e:
                raise xh.HarnessError("weston-screenshooter hung") from e
            shots = glob.glob(os.path.join(work, "*.png"))
            if done.returncode != 0 or not shots:
                raise xh.HarnessError(f"weston-screenshooter failed ({done.returncode}): "
                                      f"{done.stderr.strip()}")
            shutil.move(shots[0], path)
        return xh.load_png(path)


class Probe:
    """Commands to the probe inside the program, one line each way."""

    def __init__(self, proc):
        self.proc = proc
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.decode(errors="replace").strip())
        self.lines.put(None)

    def ask(self, command, timeout=rx.STEP_TIMEOUT):
        self.proc.stdin.write(command.encode() + b"\n")
        self.proc.stdin.flush()
        try:
            answer = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise xh.Failure(f'no answer to "{command}" within {timeout} s')
        if answer is None:
            raise xh.Failure(f'the program ended before answering "{command}"')
        xh.check(not answer.startswith("error"), f'"{command}": {answer}')
        return answer


def wayland_run(program, plugins, artifacts):
    log_path = os.path.join(artifacts, "run.log")
    with Weston(artifacts) as weston:
        xh.log(f"ok: weston (headless, pixman) on {SOCKET}")
        log = open(log_path, "wb")
        proc = subprocess.Popen(
            [program],
            env=weston.env(WAYLAND_DISPLAY=SOCKET, QT_QPA_PLATFORM="wayland",
                           QT_PLUGIN_PATH=plugins, QT_QPA_GENERIC_PLUGINS="fpprobe",
                           WAYLAND_DEBUG="client",
                           LSAN_OPTIONS=leak_suppressions(artifacts),
                           ASAN_OPTIONS=asan_options()),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
            preexec_fn=xh.die_with_parent)
        log.close()
        try:
            probe = Probe(proc)
            xh.log(f"ok: window {probe.ask('exposed', rx.STEP_TIMEOUT * 2)}")
            grab_path = os.path.join(artifacts, "window-grab.png")
            probe.ask(f"grab {grab_path}")
            grab = xh.load_png(grab_path)

            # The compositor may need a few frames to show the new surface.
            shot_path = os.path.join(artifacts, "compositor.png")
            deadline = time.monotonic() + rx.STEP_TIMEOUT
            while True:
                shot = weston.screenshot(shot_path)
                at = xh.find_image(shot, grab)
                if at or time.monotonic() > deadline:
                    break
                time.sleep(0.5)
            xh.check(at is not None, "the compositor does not show the window's picture "
                     f"(see {shot_path} and {grab_path})")
            xh.log(f"ok: the compositor shows the {grab.width}x{grab.height} window at {at}")

            # The picture is the client area: menu bar, then the panels.
            rx.find_layout(grab)

            with open(log_path, "rb") as f:
                wire = f.read().decode(errors="replace")
            xh.check('set_title("Form1")' in wire,
                     "the window's title was never set to \"Form1\" on the wire")
            xh.log('ok: title "Form1" sent to the compositor')

            probe.ask("close")
            rx.expect_exit(proc, 0, "closing the window")
            xh.log("ok: closing the window ends the program with exit code 0")
        finally:
            xh.stop_process(proc)
            proc.stdin.close()
            proc.stdout.close()
    with open(log_path, "rb") as f:
        own = [line for line in f.read().decode(errors="replace").splitlines()
               if line and not line.startswith("[")]
    for line in own:
        xh.log(f"note: program said: {line}")


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, plugins, artifacts = (os.path.abspath(a) for a in argv[1:])
    missing = [t for t in ("weston", "weston-screenshooter") if not shutil.which(t)]
    if missing or not qt_wayland_plugin_present():
        print(f"SKIP: needs weston and qt6-wayland (bash scripts/install-deps.sh test); "
              f"missing: {missing or ['qt6-wayland']}")
        return xh.SKIPPED
    return xh.run_test(artifacts, lambda: wayland_run(program, plugins, artifacts))


if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
