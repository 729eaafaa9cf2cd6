#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The menu bar under a real pointer and keyboard, in a real X server (Xvfb
with openbox), on the default style, on Qt's Fusion and Windows styles and
under GTK's Adwaita theme: resting the pointer on a caption changes that
caption's pixels; so do Alt (the first caption) and the arrow key (the
next); Enter then runs the selected command, whose curve appears; and once
the pointer has left and the keys are done, the bar is as it was. A
screenshot of the bar in each state is kept per style.

Usage: realx_menubar_test.py PROGRAM ARTIFACT_DIR
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_test as rx  # noqa: E402
import realx_themes_test as themes  # noqa: E402
import xharness as xh  # noqa: E402
from xharness import check, log  # noqa: E402

STYLES = (
    ("default", {}),
    ("fusion", {"QT_STYLE_OVERRIDE": "Fusion"}),
    ("windows", {"QT_STYLE_OVERRIDE": "Windows"}),
    ("gtk", {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita"}),
)


def differing(a, b, rect):
    """Pixels that differ between two pictures inside rect (x0, x1, y0, y1)."""
    x0, x1, y0, y1 = rect
    return sum(1 for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
               if a.rgb(x, y) != b.rgb(x, y))


def run_style(session, program, artifacts, name, extra):
    env = session.env(**extra)
    if name == "gtk":
        env.pop("LSAN_OPTIONS", None)  # GTK keeps caches to the end of the process
        env["ASAN_OPTIONS"] = ":".join(
            [o for o in env.get("ASAN_OPTIONS", "").split(":") if o and "detect_leaks" not in o]
            + ["detect_leaks=0"])
    else:
        env["LSAN_OPTIONS"] = rx.leak_suppressions(artifacts)
    proc = xh.launch([program], env, os.path.join(artifacts, f"{name}.log"))
    try:
        win = rx.Window(session, proc, artifacts, name)
        _, rest = win.capture("rest")
        charts, _ = rx.find_layout(rest)
        background = rest.rgb(100, rest.height - 60)
        spans = xh.menu_items(rest, 4, min(r[1] for r in charts.values()), background)
        items = [((x0 + x1) // 2, (y0 + y1) // 2) for x0, x1, y0, y1 in spans]
        bar_text = spans[0][3]
        bar = (0, rest.width - 1, 0, bar_text + 4)

        def around(i):
            """The caption i's stretch of the bar: halfway across the gaps to
            its neighbours' text."""
            left = (spans[i - 1][1] + spans[i][0]) // 2 if i > 0 else 0
            right = (spans[i][1] + spans[i + 1][0]) // 2 if i < 3 else rest.width - 1
            return (left, right, 0, bar_text + 4)

        def outside(i):
            """Differing pixels of the bar outside caption i's stretch."""
            x0, x1, _, _ = around(i)
            return lambda a, b: (differing(a, b, (0, x0 - 1, 0, bar[3])) if x0 > 0 else 0) + \
                differing(a, b, (x1 + 1, bar[1], 0, bar[3]))

        bar_rect = (win.client[0], win.client[1], win.client[2], bar[3] + 1)

        def bar_now():
            return session.settled(bar_rect, quiet=0.3, timeout=rx.STEP_TIMEOUT)

        def save(image, state):
            image.save_png(os.path.join(artifacts, f"{name}-{state}.png"))

        rest_bar = rest.crop(0, 0, rest.width, bar[3] + 1)
        save(rest_bar, "rest")

        # The pointer on "График 2".
        x, y = items[1]
        session.move_pointer(win.client[0] + x, win.client[1] + y)
        hovered = bar_now()
        save(hovered, "hover")
        changed = differing(rest_bar, hovered, around(1))
        check(changed > 0, f"{name}: resting the pointer on \"График 2\" changes nothing")
        check(outside(1)(rest_bar, hovered) == 0,
              f"{name}: resting on \"График 2\" changes other captions too")
        log(f"ok: {name}: the pointer on \"График 2\" changes {changed} of its pixels")
        session.park_pointer()
        back = bar_now()
        check(back.data == rest_bar.data, f"{name}: the bar does not return to rest")

        # Alt, then Right: "График", then "График 2"; Enter runs it.
        session.run(["xdotool", "key", "--clearmodifiers", "alt"])
        first = bar_now()
        save(first, "alt")
        check(differing(rest_bar, first, around(0)) > 0 and outside(0)(rest_bar, first) == 0,
              f"{name}: Alt does not show \"График\" selected, and only it")
        session.run(["xdotool", "key", "--clearmodifiers", "Right"])
        second = bar_now()
        save(second, "alt-right")
        check(differing(rest_bar, second, around(1)) > 0 and outside(1)(rest_bar, second) == 0,
              f"{name}: the arrow key does not show \"График 2\" selected, and only it")
        log(f"ok: {name}: Alt selects \"График\" and the arrow \"График 2\", each visibly")
        session.run(["xdotool", "key", "--clearmodifiers", "Return"])
        target = rx.SHOWN_IN["График 2"]
        win.wait_for_red(charts[target], rx.CURVE_MIN)
        _, after = win.capture("after-enter")
        reds = len(xh.red_pixels(after, rx.inset(charts[target])))
        check(reds >= rx.CURVE_MIN, f"{name}: Enter did not run \"График 2\" ({reds} red "
              f"pixels in {target})")
        time.sleep(0.3)
        check(bar_now().data == rest_bar.data,
              f"{name}: the bar stays selected after Enter ({name}-after-enter.png)")
        log(f"ok: {name}: Enter runs \"График 2\" (its curve in {target}) and the bar rests")
    finally:
        xh.stop_process(proc)


def main(argv):
    def body(program, artifacts):
        with xh.XSession(artifacts) as session:
            log(f"ok: Xvfb on {session.display} with openbox")
            for name, extra in STYLES:
                if name == "gtk" and not themes.gtk_theme_available():
                    log("skip: gtk: Qt's gtk3 platform theme is not installed")
                    continue
                run_style(session, program, artifacts, name, extra)
    return xh.x_script(argv, __doc__, body)


if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
