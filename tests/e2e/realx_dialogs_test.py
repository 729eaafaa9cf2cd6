#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The program's dialogs in a real X server (Xvfb with openbox), under the C,
German and English locales: through Chart1's context menu, "Сохранить
изображение…" opens the file dialog, and saving over an existing a.png asks
before replacing it; "Печать…" opens the print dialog. What assistive
technology reads of each (through AT-SPI) must be Russian and carry none of
Qt's English texts, and the overwrite question's title must be whole in the
title bar: its text as wide as in the file dialog's, which has room for it.
Screenshots of each dialog per locale are kept in ARTIFACT_DIR.

Usage: realx_dialogs_test.py PROGRAM ARTIFACT_DIR   (FP_ATSPI_PROBE names the
atspi-probe helper)
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_test as rx  # noqa: E402
import xharness as xh  # noqa: E402
from xharness import check, log  # noqa: E402

LOCALES = ("C", "de_DE.UTF-8", "en_US.UTF-8")
SAVE_TITLE = "Сохранить изображение"
PRINT_TITLE = "Печать графика"
# Qt's own texts in these dialogs, in English and in Russian.
ENGLISH = {"Save", "Cancel", "Look in:", "File name:", "Files of type:", "Yes", "No", "Print",
           "Close", "Options", "Printer", "Properties", "Back", "Forward", "Parent Directory",
           "Detail View", "List View", "Create New Folder", "Name", "Size", "Type",
           "Date Modified", "Copies", "Print range", "16 bytes"}
# English month names, as in "25 Dec 2026 10:30:00".
ENGLISH_DATE = r"\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\b"
RUSSIAN_FILE = {"Сохранить", "Отмена", "Имя файла:", "Типы файлов:"}
RUSSIAN_QUESTION = {"Да", "Нет"}
RUSSIAN_PRINT = {"Печать", "Отмена"}


def names(session):
    """The accessible names of everything the program shows now."""
    return set(xh.atspi_lines(session, "tree", "function-plots"))


def check_names(session, locale, what, russian, artifacts):
    seen = names(session)
    with open(os.path.join(artifacts, f"names-{what}-{locale}.txt"), "w") as f:
        f.write("\n".join(sorted(seen)) + "\n")
    missing = russian - seen
    english = (ENGLISH & seen) | {n for n in seen if re.search(ENGLISH_DATE, n)}
    check(not missing and not english,
          f"{locale}: the {what} reads {sorted(english)} in English and lacks {sorted(missing)} "
          f"(names-{what}-{locale}.txt)")
    log(f"ok: {locale}: the {what} reads {sorted(russian)} and no English text")
    return seen


def window_titled(session, pid, title, other_than=()):
    # xdotool's --name cannot match Cyrillic; getwindowname reads it whole.
    def search():
        for w in sorted(visible_windows(session, pid) - set(other_than)):
            if session.run(["xdotool", "getwindowname", str(w)], check=False).strip() == title:
                return w
        return None
    return xh.wait_until(search, rx.STEP_TIMEOUT, 0.1, f'a window "{title}"')


def gone(session, window):
    out = session.run(["xdotool", "search", "--all", "--onlyvisible", "--name", "."],
                      check=False)
    return str(window) not in out.split()


def framed(session, window, path):
    """Settled picture of a window with its frame, saved; and its title bar's
    text: the width of the run of light pixels openbox writes the title
    with, between the window's icon and its buttons."""
    outer, client = session.placed_rects(window, rx.STEP_TIMEOUT)
    image = session.settled(outer, timeout=rx.STEP_TIMEOUT)
    image.save_png(path)
    bar = client[1] - outer[1]
    columns = [x for x in range(24, image.width - 64)
               if any(min(image.rgb(x, y)) >= 220 for y in range(bar))]
    return (max(columns) - min(columns) + 1) if columns else 0


def visible_windows(session, pid):
    out = session.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), ""],
                      check=False)
    return {int(w) for w in out.split()}


def context_command(session, win, charts, downs):
    """Opens Chart1's context menu and picks its item number `downs`."""
    x, y, w, h = charts["Chart1"]
    before = visible_windows(session, win.proc.pid)
    # From elsewhere: a synchronous move onto the pointer's own place would
    # wait for motion that never comes.
    session.park_pointer()
    session.move_pointer(win.client[0] + x + w // 3, win.client[1] + y + h // 2)
    session.run(["xdotool", "click", "3"])
    menu = xh.wait_until(lambda: next(iter(visible_windows(session, win.proc.pid) - before),
                                      None), rx.STEP_TIMEOUT, 0.1, "the context menu")
    session.settled(session.client_rect(menu), timeout=rx.STEP_TIMEOUT)
    session.run(["xdotool", "key", *(["Down"] * downs), "Return"])


def locale_run(session, program, artifacts, locale):
    home = os.path.join(session.tmp, f"home-{locale}")
    os.makedirs(home)
    with open(os.path.join(home, "a.png"), "wb") as f:
        f.write(b"an older picture")
    env = session.env(HOME=home, LANG=locale, LC_ALL=None, LC_MESSAGES=None, LANGUAGE=None,
                      LSAN_OPTIONS=rx.leak_suppressions(artifacts))
    proc = xh.launch([program], env, os.path.join(artifacts, f"run-{locale}.log"))
    try:
        win = rx.Window(session, proc, artifacts, locale)
        _, content = win.capture("start")
        charts, _ = rx.find_layout(content)

        context_command(session, win, charts, 3)  # "Сохранить изображение…"
        dialog = window_titled(session, proc.pid, SAVE_TITLE)
        whole = framed(session, dialog, os.path.join(artifacts, f"file-dialog-{locale}.png"))
        seen = check_names(session, locale, "file dialog", RUSSIAN_FILE, artifacts)
        # a.png's size and date, as Russian writes them.
        check(any(n.startswith("16 байт") for n in seen)
              and any(re.fullmatch(r"\d\d\.\d\d\.\d{4} \d\d:\d\d", n) for n in seen),
              f"{locale}: the file dialog does not give a.png's size and date in Russian "
              f"(names-file dialog-{locale}.txt)")

        session.focused(dialog, rx.STEP_TIMEOUT)
        session.run(["xdotool", "key", "ctrl+a", "type", "a.png"])
        session.run(["xdotool", "key", "Return"])
        box = window_titled(session, proc.pid, SAVE_TITLE, other_than=(dialog,))
        shown = framed(session, box, os.path.join(artifacts, f"overwrite-{locale}.png"))
        check(whole > 40 and abs(shown - whole) <= 2,
              f"{locale}: the overwrite question's title is {shown} px wide in its title bar, "
              f"{whole} px in the file dialog's: it is cut (overwrite-{locale}.png)")
        log(f"ok: {locale}: the overwrite question's title is whole ({shown} px, as in the "
            "file dialog)")
        seen = names(session)
        check(RUSSIAN_QUESTION <= seen and not (ENGLISH & seen)
              and any("уже существует" in n for n in seen),
              f"{locale}: the overwrite question does not read in Russian: {sorted(seen)}")
        log(f"ok: {locale}: the overwrite question reads in Russian")
        session.focused(box, rx.STEP_TIMEOUT)
        session.run(["xdotool", "key", "Escape"])  # no: keep the old file
        xh.wait_until(lambda: gone(session, box), rx.STEP_TIMEOUT, 0.1, "the question to close")
        session.focused(dialog, rx.STEP_TIMEOUT)
        session.run(["xdotool", "key", "Escape"])
        xh.wait_until(lambda: gone(session, dialog), rx.STEP_TIMEOUT, 0.1,
                      "the file dialog to close")
        with open(os.path.join(home, "a.png"), "rb") as f:
            check(f.read() == b"an older picture", f"{locale}: a.png was replaced")

        context_command(session, win, charts, 6)  # "Печать…"
        printing = window_titled(session, proc.pid, PRINT_TITLE)
        framed(session, printing, os.path.join(artifacts, f"print-dialog-{locale}.png"))
        check_names(session, locale, "print dialog", RUSSIAN_PRINT, artifacts)
        session.focused(printing, rx.STEP_TIMEOUT)
        session.run(["xdotool", "key", "Escape"])
        xh.wait_until(lambda: gone(session, printing), rx.STEP_TIMEOUT, 0.1,
                      "the print dialog to close")
    finally:
        xh.stop_process(proc)


def main(argv):
    def body(program, artifacts):
        with xh.XSession(artifacts) as session:
            log(f"ok: Xvfb on {session.display} with openbox")
            xh.enable_accessibility(session)
            for locale in LOCALES:
                locale_run(session, program, artifacts, locale)
    return xh.x_script(argv, __doc__, body)


if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
