#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Saving onto a full disk, in a real X server (Xvfb with openbox), as a user
would: the test mounts a tmpfs of 1 MiB, puts an older Chart1.pdf on it and
fills the rest. In the program, under the C locale, Chart1's context menu
(right click) opens "Сохранить изображение…"; the path of a new file on that
disk is typed into Qt's file dialog and Enter pressed, then the same is done
over the older file, through the context menu opened with Shift+F10 and the
overwrite question answered "Да". Each time a message box must say, in
Russian and through AT-SPI, which file could not be saved and that the disk
is full; afterwards the older file must be there byte for byte and nothing
else be left on the disk. A second start of the program must open the file
dialog in the folder used last, with the scale choice. Screenshots of each step are kept in
ARTIFACT_DIR.

Mounting needs root: without it the test is skipped, saying so.

Usage: realx_save_test.py PROGRAM ARTIFACT_DIR   (FP_ATSPI_PROBE names the
atspi-probe helper)
Exit codes: 0 passed, 1 failed, 77 skipped.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_dialogs_test as dlg  # noqa: E402
import realx_test as rx  # noqa: E402
import xharness as xh  # noqa: E402
from xharness import check, log  # noqa: E402

SAVE_TITLE = "Сохранить изображение"
ERROR_TITLE = "Не удалось сохранить"
NO_SPACE = "На диске не осталось места."
OLD = b"%PDF-1.4\n% the chart as it was saved before, to be kept\n" * 40
LEFT_FREE = 4096  # bytes, one page; Chart1's PDF is larger


def cannot_mount():
    if os.geteuid() != 0:
        return "mounting the tmpfs that is to be full needs root"
    if not os.path.exists("/bin/mount") and not os.path.exists("/usr/bin/mount"):
        return "mount (util-linux) is not installed"
    return None


class FullDisk:
    """A tmpfs of 1 MiB on folder, holding an older Chart1.pdf and a filler
    that leaves LEFT_FREE bytes free."""

    def __init__(self, folder):
        self.folder = folder
        self.mounted = False

    def __enter__(self):
        os.makedirs(self.folder)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs",
                        self.folder], check=True, timeout=30)
        self.mounted = True
        with open(os.path.join(self.folder, "Chart1.pdf"), "wb") as f:
            f.write(OLD)
        fd = os.open(os.path.join(self.folder, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            written = 0
            try:
                while True:
                    written += os.write(fd, b"f" * 4096)
            except OSError:
                pass
            os.ftruncate(fd, max(0, written - LEFT_FREE))
        finally:
            os.close(fd)
        return self

    def __exit__(self, *exc):
        if self.mounted:
            subprocess.run(["umount", "-l", self.folder], timeout=30)

    def free(self):
        s = os.statvfs(self.folder)
        return s.f_bavail * s.f_frsize


def error_box(session, proc, artifacts, path, shot):
    """The message box about path: its Russian reason, read through AT-SPI."""
    box = dlg.window_titled(session, proc.pid, ERROR_TITLE)
    dlg.framed(session, box, os.path.join(artifacts, shot))
    seen = dlg.names(session)
    with open(os.path.join(artifacts, shot.replace(".png", ".txt")), "w") as f:
        f.write("\n".join(sorted(seen)) + "\n")
    # The probe prints a name a line, so the message's two lines come apart.
    expected = f"Не удалось сохранить «{path}»:\n{NO_SPACE}"
    check(set(expected.split("\n")) <= seen,
          f"the message box does not read {expected!r}: {sorted(seen)} ({shot})")
    log(f"ok: the message box reads {expected!r}")
    session.focused(box, rx.STEP_TIMEOUT)
    session.run(["xdotool", "key", "Return"])
    xh.wait_until(lambda: dlg.gone(session, box), rx.STEP_TIMEOUT, 0.1, "the message to close")


def save_through_dialog(session, proc, path):
    """In the open file dialog, types path and presses Enter."""
    dialog = dlg.window_titled(session, proc.pid, SAVE_TITLE)
    session.focused(dialog, rx.STEP_TIMEOUT)
    session.run(["xdotool", "key", "ctrl+a"])
    session.run(["xdotool", "type", "--delay", "20", path])
    session.run(["xdotool", "key", "Return"])
    return dialog


def shift_f10_command(session, win, charts, downs):
    """Gives Chart1 the focus with a click, opens its context menu with
    Shift+F10 and picks item number `downs`."""
    x, y, w, h = charts["Chart1"]
    session.park_pointer()
    session.click(win.client[0] + x + w // 3, win.client[1] + y + h // 2)
    session.park_pointer()
    before = dlg.visible_windows(session, win.proc.pid)
    session.run(["xdotool", "key", "shift+F10"])
    menu = xh.wait_until(lambda: next(iter(dlg.visible_windows(session, win.proc.pid) - before),
                                      None), rx.STEP_TIMEOUT, 0.1, "the context menu")
    session.settled(session.client_rect(menu), timeout=rx.STEP_TIMEOUT)
    session.run(["xdotool", "key", *(["Down"] * downs), "Return"])


def check_disk(disk, what):
    entries = sorted(os.listdir(disk.folder))
    check(entries == ["Chart1.pdf", "filler"],
          f"{what}: the full disk holds {entries}, expected only Chart1.pdf and the filler")
    with open(os.path.join(disk.folder, "Chart1.pdf"), "rb") as f:
        kept = f.read()
    check(kept == OLD, f"{what}: Chart1.pdf is {len(kept)} bytes, not the older "
          f"{len(OLD)}, byte for byte")
    log(f"ok: {what}: the older Chart1.pdf is whole and nothing else was left")


def run(session, program, artifacts):
    home = os.path.join(session.tmp, "home")
    os.makedirs(home)
    env = session.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), LANG="C",
                      LC_ALL=None, LC_MESSAGES=None, LANGUAGE=None,
                      LSAN_OPTIONS=rx.leak_suppressions(artifacts))
    with FullDisk(os.path.join(session.tmp, "full")) as disk:
        check(disk.free() <= LEFT_FREE, f"the disk has {disk.free()} bytes free")
        log(f"ok: a tmpfs at {disk.folder} with {disk.free()} bytes free")
        proc = xh.launch([program], env, os.path.join(artifacts, "run-save.log"))
        try:
            win = rx.Window(session, proc, artifacts, "save")
            _, content = win.capture("start")
            charts, targets = rx.find_layout(content)
            tx, ty = targets["График"]
            session.click(win.client[0] + tx, win.client[1] + ty)
            win.wait_for_red(charts["Chart1"], rx.CURVE_MIN)
            win.capture("plotted")

            # A new file on the full disk.
            new = os.path.join(disk.folder, "Chart1-new.pdf")
            dlg.context_command(session, win, charts, 3)  # "Сохранить изображение…"
            dialog = save_through_dialog(session, proc, new)
            xh.wait_until(lambda: dlg.gone(session, dialog), rx.STEP_TIMEOUT, 0.1,
                          "the file dialog to close")
            error_box(session, proc, artifacts, new, "error-new-file.png")
            check(not os.path.exists(new), "a file was left where the new one failed")
            check_disk(disk, "a new file")

            # Over the older file, the menu opened from the keyboard.
            old = os.path.join(disk.folder, "Chart1.pdf")
            shift_f10_command(session, win, charts, 3)
            dialog = save_through_dialog(session, proc, old)
            question = dlg.window_titled(session, proc.pid, SAVE_TITLE, other_than=(dialog,))
            dlg.framed(session, question, os.path.join(artifacts, "overwrite-question.png"))
            # "&Да": its letter alone answers a message box. The letter is
            # not on the display's keyboard, so xdotool maps it onto a spare
            # key for the press and back after the delay: a long one, so that
            # a slow program still reads the key while it means "д".
            session.focused(question, rx.STEP_TIMEOUT)
            session.run(["xdotool", "key", "--delay", "1500", "Cyrillic_de"])
            xh.wait_until(lambda: dlg.gone(session, question), rx.STEP_TIMEOUT, 0.1,
                          "the question to close")
            error_box(session, proc, artifacts, old, "error-over-old-file.png")
            check_disk(disk, "over the older file")
            win.capture("after")
        finally:
            xh.stop_process(proc)

        # The next start opens the dialog where the last file went.
        proc = xh.launch([program], env, os.path.join(artifacts, "run-again.log"))
        try:
            win = rx.Window(session, proc, artifacts, "again")
            _, content = win.capture("start")
            charts, _ = rx.find_layout(content)
            dlg.context_command(session, win, charts, 3)
            dialog = dlg.window_titled(session, proc.pid, SAVE_TITLE)
            dlg.framed(session, dialog, os.path.join(artifacts, "dialog-again.png"))
            seen = dlg.names(session)
            # Its folder box names the folder (the PNG filter lists no file there).
            check(disk.folder in seen,
                  f"the file dialog did not open in {disk.folder}: it reads {sorted(seen)}")
            check({"Масштаб:", "1× (225 × 197 пикс.)", "2× (450 × 394 пикс.)"} <= seen,
                  f"the file dialog has no scale choice: {sorted(seen)}")
            log(f"ok: started again, the file dialog opens in {disk.folder}, with the scale")
            session.focused(dialog, rx.STEP_TIMEOUT)
            session.run(["xdotool", "key", "Escape"])
            xh.wait_until(lambda: dlg.gone(session, dialog), rx.STEP_TIMEOUT, 0.1,
                          "the file dialog to close")
        finally:
            xh.stop_process(proc)
        check_disk(disk, "after both runs")


def main(argv):
    def body(program, artifacts):
        with xh.XSession(artifacts) as session:
            log(f"ok: Xvfb on {session.display} with openbox")
            xh.enable_accessibility(session)
            run(session, program, artifacts)
    return xh.x_script(argv, __doc__, body, missing=cannot_mount)


if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
