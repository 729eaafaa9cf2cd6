#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The built program in a real X server under a light and a dark desktop
theme at scale factors 1, 1.5 and 2: runs the three plot commands from the
menu bar, saves a screenshot of the whole window for each run and checks

- that the theme took effect (the window's background is light or dark),
- that every chart shows its red curve,
- that the legend's white box carries dark text on either theme,
- that a one-pixel line (the chart panel's top bevel) is one logical pixel
  thick: 1 device pixel at 1, 1 or 2 at 1.5, 2 at 2.

The themes are GTK's own Adwaita and Adwaita-dark, reached the way a GNOME
desktop reaches Qt programs: Qt's gtk3 platform theme (QT_QPA_PLATFORMTHEME)
with GTK_THEME naming the variant. Scaling is Qt's QT_SCALE_FACTOR.

Usage: realx_themes_test.py PROGRAM ARTIFACT_DIR
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or no gtk3 theme plugin).
"""

import glob
import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
import xharness as xh  # noqa: E402
from realx_test import CHARTS, STEP_TIMEOUT  # noqa: E402
from xharness import Failure, check, log  # noqa: E402

MENU_ITEMS = 4  # "График", "График 2", "График 3", "Выход"
PLOTS = 3  # the first three items plot
THEMES = {"light": "Adwaita", "dark": "Adwaita:dark"}
SCALES = ("1", "1.5", "2")
LINE_WIDTHS = {"1": {1}, "1.5": {1, 2}, "2": {2}}


def lightness(p):
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255


def is_dark_grey(p):
    """Dark text or outline; not the red swatch, which is dark too."""
    return lightness(p) < 0.3 and max(p) - min(p) < 40


def gtk_theme_available():
    return any(glob.glob(os.path.join(d, "platformthemes", "libqgtk3.so"))
               for d in glob.glob("/usr/lib/*/qt6/plugins") + glob.glob("/usr/lib/qt6/plugins"))


def menu_captions(content, count):
    """The captions along the top of the content: ink is what differs from
    the bar's own colour at its right end, on light and dark themes alike.
    Returns each caption's centre, left to right."""
    def ink(p, bg):
        return abs(sum(p) - sum(bg)) > 120

    rows = []
    for y in range(min(content.height, 80)):
        bg = content.rgb(content.width - 3, y)
        if any(ink(p, bg) for p in content.row(y, 0, content.width - 3)):
            rows.append(y)
        elif rows:
            break
    check(rows, "no menu captions found")
    y0, y1 = rows[0], rows[-1]
    columns = [x for x in range(content.width - 3)
               if any(ink(content.rgb(x, y), content.rgb(content.width - 3, y))
                      for y in range(y0, y1 + 1))]
    spans, _ = xh.caption_spans(columns, count)
    return [((x0 + x1) // 2, (y0 + y1) // 2) for x0, x1 in spans], y1


def chart_top(content, x, below, background):
    """The first row under the menu bar where column x leaves the window's
    background: the top bevel of the chart there."""
    for y in range(below + 1, content.height):
        if xh.differs(content.rgb(x, y), background, 12):
            return y
    raise Failure(f"no chart below row {below} in column {x}")


def run_one(session, program, artifacts, theme, scale):
    name = f"{theme}-x{scale}"
    if not os.access(program, os.X_OK):
        raise Failure(f"no program at {program}")
    began = time.monotonic()
    env = session.env(QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME=THEMES[theme],
                      QT_SCALE_FACTOR=scale, QT_ENABLE_HIGHDPI_SCALING="1")
    # GTK keeps caches to the end of the process; leaks are checked by the
    # real-window test without GTK.
    env.pop("LSAN_OPTIONS", None)
    env["ASAN_OPTIONS"] = ":".join(
        [o for o in env.get("ASAN_OPTIONS", "").split(":") if o and "detect_leaks" not in o]
        + ["detect_leaks=0"])
    proc = xh.launch([program], env, os.path.join(artifacts, f"{name}.log"))
    try:
        win = session.find_window(proc.pid, "Form1", STEP_TIMEOUT * 2)
        shown = time.monotonic() - began
        outer, client = session.placed_rects(win, STEP_TIMEOUT)
        s = float(scale)

        def content():
            session.park_pointer()
            frame = session.settled(outer, timeout=STEP_TIMEOUT)
            return frame, frame.crop(client[0] - outer[0], client[1] - outer[1],
                                     client[2], client[3])

        _, start = content()
        background = start.rgb(start.width - 3, start.height - 3)
        dark = lightness(background) < 0.4
        check(dark == (theme == "dark"),
              f"{name}: window background {background} is not {theme}: the theme did not apply")
        items, bar_text = menu_captions(start, MENU_ITEMS)
        for x, y in items[:PLOTS]:
            session.click(client[0] + x, client[1] + y)
            time.sleep(0.3)
        x1 = int(round((CHARTS["Chart1"][0] + 20) * s))

        def chart_rects(shot):
            top = chart_top(shot, x1, bar_text + 1, background)
            dy = top - int(round(CHARTS["Chart1"][1] * s))
            return top, {chart: (int(cx * s) + 3, int(cy * s) + dy + 3, int(cw * s) - 6,
                                 int(ch * s) - 6)
                         for chart, (cx, cy, cw, ch) in CHARTS.items()}

        # Each command repaints at once, but a loaded machine may take a
        # while to get to the clicks: a still window is not yet a plotted one.
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            frame, shot = content()
            top, rects = chart_rects(shot)
            if time.monotonic() > deadline or all(
                    len(xh.red_pixels(shot, rect)) >= 60 * s for rect in rects.values()):
                break
        frame.save_png(os.path.join(artifacts, f"window-{name}.png"))

        bevel = shot.rgb(x1, top)
        width = 0
        while top + width < shot.height and not xh.differs(shot.rgb(x1, top + width), bevel, 4):
            width += 1
        check(width in LINE_WIDTHS[scale],
              f"{name}: the top bevel is {width} device pixels thick, expected "
              f"{sorted(LINE_WIDTHS[scale])}")

        for chart, rect in rects.items():
            reds = xh.red_pixels(shot, rect)
            check(len(reds) >= 60 * s, f"{name}: {chart} shows {len(reds)} red pixels, no curve")
            # The legend: the largest white run in the chart's right third,
            # near the top; its text must be dark on white.
            legend_rows = []
            for y in range(rect[1], rect[1] + rect[3] // 2):
                whites = [x for x in range(rect[0] + 2 * rect[2] // 3, rect[0] + rect[2])
                          if shot.rgb(x, y) == (255, 255, 255)]
                if len(whites) > 20 * s:
                    legend_rows.append((y, min(whites), max(whites)))
            check(legend_rows, f"{name}: no white legend box in {chart}")
            ys = [r[0] for r in legend_rows]
            lx0 = min(r[1] for r in legend_rows)
            lx1 = max(r[2] for r in legend_rows)
            dark_ink = sum(1 for y in range(min(ys), max(ys) + 1)
                           for x in range(lx0, lx1 + 1) if is_dark_grey(shot.rgb(x, y)))
            check(dark_ink >= 15 * s,
                  f"{name}: the legend of {chart} has {dark_ink} dark pixels: its text "
                  "does not read on its white box")
        log(f"ok: {name}: {theme} window, curves in all three charts, dark legend text, "
            f"bevel {width} px; window-{name}.png ({frame.width}x{frame.height}); shown after "
            f"{shown:.1f} s, done after {time.monotonic() - began:.1f} s")
    finally:
        xh.stop_process(proc)


def main(argv):
    def missing():
        if not gtk_theme_available():
            return "Qt's gtk3 platform theme is not installed (bash scripts/install-deps.sh test)"
        return None

    def body(program, artifacts):
        # Room for the window at scale 2, placed at twice its designed position.
        with xh.XSession(artifacts, 2560, 1440) as session:
            for scale in SCALES:
                for theme in THEMES:
                    run_one(session, program, artifacts, theme, scale)
    return xh.x_script(argv, __doc__, body, missing)

if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
