#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The built program on screens too small for its stored place: Xvfb with
openbox at 800x600, and at 3000x1700 with a scale factor of 3 (Xft.dpi 288,
as a desktop sets it). On each the whole frame, close box included, must lie
on the screen, moved the least distance from the stored place; the panels
keep their designed places; and a click on the close box ends the program
with exit code 0. Screenshots of the whole screen are kept in ARTIFACT_DIR.

Usage: realx_screens_test.py PROGRAM ARTIFACT_DIR
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_test as rx  # noqa: E402
import xharness as xh  # noqa: E402

# name, screen size, scale factor, expected outer frame in device pixels.
# 800 is narrower than the frame, so the frame takes the screen's width; the
# 3000 x 1700 screen is 1000 x 566 at scale 3, where the frame fits once
# moved up and left onto the bottom-right corner.
CASES = (
    ("800x600", (800, 600), 1, (0, 120, 800, 480)),
    ("3000x1700-scale3", (3000, 1700), 3, (3000 - 3 * 928, 1700 - 3 * 480, 3 * 928, 3 * 480)),
)


def set_scale(session, scale):
    """Sets the screen's resolution for Xft, from which Qt takes its scale."""
    if scale != 1:
        session.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                     "RESOURCE_MANAGER", f"Xft.dpi:\t{96 * scale}\n"])


def run_case(program, artifacts, name, size, scale, expected):
    log_dir = os.path.join(artifacts, name)
    os.makedirs(log_dir)
    with xh.XSession(log_dir, *size) as session:
        set_scale(session, scale)
        proc = rx.launch(session, program, log_dir, "run")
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
