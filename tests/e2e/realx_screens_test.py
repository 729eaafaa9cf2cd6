#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The built program on screens too small for its stored place: Xvfb with
openbox at 800x600, at 3000x1700 with a scale factor of 3 (Xft.dpi 288, as
a desktop sets it), and at 1280x1024 with QT_SCALE_FACTOR=2. On each the
whole frame, close box included, must lie on the screen, moved the least
distance from the stored place; the panels keep their designed places; and a
click on the close box ends the program with exit code 0. At 1280x1024 the
window is narrower than the form: scrolling it sideways must bring the
charts' cut-off right parts, their legends, into view. Screenshots of the
whole screen are kept in ARTIFACT_DIR.

Usage: realx_screens_test.py PROGRAM ARTIFACT_DIR
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_test as rx  # noqa: E402
import xharness as xh  # noqa: E402

# name, screen size, scale factor, how it is set, expected outer frame in
# device pixels. 800 is narrower than the frame, so the frame takes the
# screen's width; the 3000 x 1700 screen is 1000 x 566 at scale 3, where the
# frame fits once moved up and left onto the bottom-right corner; 1280 x 1024
# is 640 x 512 at scale 2, where the frame takes the width less a pixel on
# each side and is moved up onto the bottom edge.
CHARTS_RIGHT = 713  # the charts' right edges, in the form's pixels
CASES = (
    ("800x600", (800, 600), 1, None, (0, 120, 800, 480)),
    ("3000x1700-scale3", (3000, 1700), 3, "xft",
     (3000 - 3 * 928, 1700 - 3 * 480, 3 * 928, 3 * 480)),
    ("1280x1024-scale2", (1280, 1024), 2, "qt", (2, 1024 - 2 - 2 * 480, 1276, 2 * 480)),
)


def set_scale(session, scale):
    """Sets the screen's resolution for Xft, from which Qt takes its scale."""
    if scale != 1:
        session.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                     "RESOURCE_MANAGER", f"Xft.dpi:\t{96 * scale}\n"])


def scroll_sideways(session, win, name, shot):
    """Turns the wheel over the bottom of the client area, where the
    horizontal scroll bar is, and checks that the legends cut off at the
    right come into view: their red swatches, one before (Chart1's) and three
    after."""
    cx, cy, cw, ch = win.client
    before = len(xh.red_pixels(session.screen.capture(cx, cy, cw, ch), (0, 0, cw, ch)))
    session.move_pointer(cx + cw // 2, cy + ch - 6)
    session.run(["xdotool", "click", "5", "click", "5", "click", "5"])
    session.park_pointer()
    frame = session.settled((0, 0) + session.size, timeout=rx.STEP_TIMEOUT)
    frame.save_png(shot)
    after = len(xh.red_pixels(frame.crop(cx, cy, cw, ch), (0, 0, cw, ch)))
    xh.check(before > 0 and after >= 2.5 * before,
             f"{name}: scrolling sideways shows {after} red legend pixels, {before} before: the "
             f"legends cut off at the right stay out of reach (see {shot})")
    xh.log(f"ok: {name}: scrolling sideways brings the cut-off legends into view ({before} red "
           f"pixels before, {after} after)")


def run_case(program, artifacts, name, size, scale, how, expected):
    log_dir = os.path.join(artifacts, name)
    os.makedirs(log_dir)
    with xh.XSession(log_dir, *size) as session:
        if how == "xft":
            set_scale(session, scale)
        env = {"QT_SCALE_FACTOR": str(scale)} if how == "qt" else {}
        proc = xh.launch([program], session.env(LSAN_OPTIONS=rx.leak_suppressions(log_dir),
                                                **env),
                         os.path.join(log_dir, "run.log"))
        try:
            win = rx.Window(session, proc, log_dir, name)
            screen = (0, 0) + size
            frame = session.settled(screen, timeout=rx.STEP_TIMEOUT)
            shot = os.path.join(artifacts, f"{name}.png")
            frame.save_png(shot)
            x, y, w, h = win.outer
            xh.check(x >= 0 and y >= 0 and x + w <= size[0] and y + h <= size[1],
                     f"{name}: frame {win.outer} is not whole on the {size} screen (see {shot})")
            # On a scaled screen the frame's margins are rounded to whole
            # device-independent pixels, and the program keeps one of those
            # clear of the edges it pushes the frame against.
            off = max(abs(a - b) for a, b in zip(win.outer, expected))
            xh.check(off <= 2 * (scale - 1),
                     f"{name}: frame at {win.outer}, expected {expected} (see {shot})")
            xh.log(f"ok: {name}: frame {win.outer} whole on the screen, as expected {expected}")

            if scale == 1:
                _, content = win.capture("start")
                rx.find_layout(content)
            if win.client[2] < scale * CHARTS_RIGHT:  # the window cuts the charts off
                scroll_sideways(session, win, name, os.path.join(artifacts, f"{name}-scrolled.png"))
                frame = session.settled(screen, timeout=rx.STEP_TIMEOUT)

            box = rx.close_box(frame.crop(x, y, w, h), win.client)
            session.click(*box)
            rx.expect_exit(proc, 0, f"{name}: the close box")
            xh.log(f"ok: {name}: the close box at {box} ends the program with exit code 0")
        finally:
            xh.stop_process(proc)


def main(argv):
    def body(program, artifacts):
        for case in CASES:
            run_case(program, artifacts, *case)
    return xh.x_script(argv, __doc__, body)

if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
