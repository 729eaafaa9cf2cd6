#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The built program in a real X server: starts Xvfb with openbox, launches
the program, clicks its menu items where the menu bar shows them and checks
by pixels that each red curve lands in the chart it belongs to and nowhere
else; then that "Выход" and the window's close box both end the
program with exit code 0, and that without a display it fails with exit
code 1 and one line on stderr.

Usage: realx_test.py PROGRAM ARTIFACT_DIR
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
import xharness as xh  # noqa: E402
from xharness import Failure, check, log  # noqa: E402

# Where the charts sit in the window's content area below the menu bar,
# as (left, top, width, height).
CHARTS = {
    "Chart1": (208, 24, 225, 197),
    "Chart2": (208, 244, 505, 157),
    "Chart3": (496, 24, 217, 205),
}
WINDOW = (220, 204, 928, 480)  # outer frame: left, top, width, height
MENU = ["График", "График 2", "График 3", "Выход"]
# The chart that shows the series each plot command fills.
SHOWN_IN = {"График": "Chart1", "График 2": "Chart3", "График 3": "Chart2"}
HANDLER = {"График": "N1", "График 2": "N21", "График 3": "N31"}
# "График 2" first: its series shows in the chart the next command adjusts.
ORDER = ["График 2", "График 3", "График"]

CURVE_MIN = 60  # red pixels a 22-point curve across a chart adds, at least
STRAY_MAX = 5  # red pixels a chart may gain or lose without a curve of its own

STEP_TIMEOUT = 30  # seconds; generous for a loaded two-core machine


def leak_suppressions(artifacts):
    """LSAN_OPTIONS for the program under X: the suppressions the caller
    gives, plus those of the system libraries only the xcb platform loads.
    LeakSanitizer reads one file, so the two are joined into one."""
    options = [o for o in os.environ.get("LSAN_OPTIONS", "").split(":") if o]
    given = [o for o in options if o.startswith("suppressions=")]
    text = ""
    for o in given:
        with open(o.split("=", 1)[1]) as f:
            text += f.read() + "\n"
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-system.supp")) as f:
        text += f.read()
    joined = os.path.join(artifacts, "lsan.supp")
    with open(joined, "w") as f:
        f.write(text)
    return ":".join([o for o in options if o not in given] + [f"suppressions={joined}"])


def launch(session, program, artifacts, name):
    return xh.launch([program], session.env(LSAN_OPTIONS=leak_suppressions(artifacts)),
                     os.path.join(artifacts, f"{name}.log"))


def expect_exit(proc, code, what):
    try:
        rc = proc.wait(STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: the program still runs after {STEP_TIMEOUT} s")
    check(rc == code, f"{what}: exit code {rc}, expected {code}")


def locate_charts(content, background):
    """Finds the vertical offset at which the three raised panels have their
    edges exactly where designed (the menu bar's height pushes them down).
    Returns the charts' rectangles in content coordinates."""
    def score(rect, dy):
        x, y, w, h = rect
        y += dy
        if y < 1 or y + h >= content.height:
            return 0.0
        edge = [content.rgb(x + i, y) for i in range(w)] + \
               [content.rgb(x + i, y + h - 1) for i in range(w)] + \
               [content.rgb(x, y + j) for j in range(h)] + \
               [content.rgb(x + w - 1, y + j) for j in range(h)]
        outside = [content.rgb(x + i, y - 1) for i in range(w)] + \
                  [content.rgb(x + i, y + h) for i in range(w)] + \
                  [content.rgb(x - 1, y + j) for j in range(h)] + \
                  [content.rgb(x + w, y + j) for j in range(h)]
        drawn = sum(xh.differs(p, background) for p in edge) / len(edge)
        bare = sum(not xh.differs(p, background) for p in outside) / len(outside)
        return min(drawn, bare)

    best = max(range(0, 81), key=lambda dy: min(score(r, dy) for r in CHARTS.values()))
    scores = {name: score(r, best) for name, r in CHARTS.items()}
    check(all(s >= 0.9 for s in scores.values()),
          "the chart panels are not where designed: best fit at a menu bar height of "
          f"{best} px gives edge scores {scores}")
    return best, {name: (x, y + best, w, h) for name, (x, y, w, h) in CHARTS.items()}


def find_layout(content):
    """Where the charts and the menu captions are in a picture of the client
    area: returns the charts' rectangles and each caption's centre."""
    background = content.rgb(100, content.height - 60)
    bar, charts = locate_charts(content, background)
    log(f"ok: chart panels at their designed places below a {bar} px menu bar")
    items = xh.menu_items(content, len(MENU), bar + min(r[1] for r in CHARTS.values()),
                          background)
    widths = [x1 - x0 + 1 for x0, x1, _, _ in items]
    check(abs(widths[1] - widths[2]) <= 2 and min(widths[1], widths[2]) > widths[0] + 3,
          f"menu captions do not read {MENU}: text widths {widths}")
    log(f"ok: menu bar captions at {items}")
    targets = {caption: ((x0 + x1) // 2, (y0 + y1) // 2)
               for caption, (x0, x1, y0, y1) in zip(MENU, items)}
    return charts, targets


def width_of(pixels):
    """How far a set of pixels reaches from left to right."""
    return max(x for x, _ in pixels) - min(x for x, _ in pixels) + 1 if pixels else 0


def inset(rect, by=2):
    x, y, w, h = rect
    return (x + by, y + by, w - 2 * by, h - 2 * by)


class Window:
    """The program's window on the display and what it shows."""

    def __init__(self, session, proc, artifacts, run):
        self.session, self.proc, self.artifacts, self.run = session, proc, artifacts, run
        self.id = session.find_window(proc.pid, "Form1", STEP_TIMEOUT * 2)
        self.shots = 0
        self.place()

    def place(self):
        """Reads where the window is, once the window manager has placed it."""
        self.outer, self.client = self.session.placed_rects(self.id, STEP_TIMEOUT)

    def capture(self, name):
        """Settled picture of the client area, saved (whole frame) as an artifact."""
        self.session.park_pointer()
        while True:
            x, y, w, h = self.outer
            frame = self.session.settled((x, y, w, h), timeout=STEP_TIMEOUT)
            placed = (self.outer, self.client)
            self.place()
            if (self.outer, self.client) == placed:
                break
        self.shots += 1
        frame.save_png(os.path.join(self.artifacts, f"{self.run}-{self.shots}-{name}.png"))
        cx, cy, cw, ch = self.client
        return frame, frame.crop(cx - x, cy - y, cw, ch)

    def reds(self, content, charts):
        """Red pixels inside each chart, and how many lie outside all charts."""
        found = {name: xh.red_pixels(content, inset(r)) for name, r in charts.items()}
        everything = len(xh.red_pixels(content, (0, 0, content.width, content.height)))
        return found, everything - sum(len(p) for p in found.values())

    def wait_for_red(self, chart_rect, at_least):
        """Waits until the chart shows at least that many red pixels."""
        cx, cy, _, _ = self.client
        x, y, w, h = inset(chart_rect)
        screen = self.session.screen

        def enough():
            return len(xh.red_pixels(screen.capture(cx + x, cy + y, w, h),
                                     (0, 0, w, h))) >= at_least
        try:
            xh.wait_until(enough, STEP_TIMEOUT, 0.1, "the curve")
        except xh.HarnessError:
            pass  # the counts below tell what the chart shows instead


def no_display_runs(program, artifacts):
    """Without a reachable display the program must fail fast and plainly."""
    base = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        base.pop(name, None)
    unused = next(n for n in range(4242, 4342)
                  if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                  and not os.path.exists(f"/tmp/.X{n}-lock"))
    cases = (("DISPLAY unset", "unset", base),
             (f"DISPLAY=:{unused} (no server)", "no-server", dict(base, DISPLAY=f":{unused}")))
    for label, slug, env in cases:
        try:
            done = subprocess.run([program], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"{label}: the program hangs (still running after {STEP_TIMEOUT} s)")
        err = done.stderr.decode(errors="replace")
        with open(os.path.join(artifacts, f"no-display-{slug}.log"), "w") as f:
            f.write(err)
        check(done.returncode >= 0, f"{label}: killed by signal {-done.returncode}")
        check(done.returncode == 1, f"{label}: exit code {done.returncode}, expected 1")
        lines = err.splitlines()
        check(len(lines) == 1 and lines[0].strip(),
              f"{label}: expected one line on stderr, got {len(lines)}: {err!r}")
        log(f"ok: {label}: exit code 1, stderr: {lines[0]}")


def menu_run(session, program, artifacts):
    proc = launch(session, program, artifacts, "run-menu")
    try:
        win = Window(session, proc, artifacts, "menu")
        check(win.outer == WINDOW,
              f"window frame at {win.outer}, expected {WINDOW} (left, top, width, height)")
        log(f"ok: window frame {win.outer}, client area {win.client}")

        _, content = win.capture("start")
        charts, targets = find_layout(content)

        # A legend's colour swatch is red too, so the charts are told apart by
        # what is new since the start and how far it reaches across the chart.
        baseline, stray = win.reds(content, charts)
        for name, pixels in baseline.items():
            check(width_of(pixels) < CHARTS[name][2] // 4,
                  f"{name} shows red across {width_of(pixels)} px before any command")

        shown = set()
        previous = frame = None
        for caption in ORDER:
            target = SHOWN_IN[caption]
            tx, ty = targets[caption]
            session.click(win.client[0] + tx, win.client[1] + ty)
            win.wait_for_red(charts[target], len(baseline[target]) + CURVE_MIN)
            frame, content = win.capture(f"after-{HANDLER[caption]}")
            now, now_stray = win.reds(content, charts)
            shown.add(target)
            summary = {n: (len(now[n]), width_of(now[n] - baseline[n])) for n in CHARTS}
            for name in CHARTS:
                gained = len(now[name]) - len(baseline[name])
                reach = width_of(now[name] - baseline[name])
                if name in shown:
                    check(gained >= CURVE_MIN and reach >= CHARTS[name][2] // 4,
                          f'after "{caption}": no curve in {name}: {gained} red pixels more '
                          f"than at start, reaching across {reach} px")
                else:
                    check(abs(gained) <= STRAY_MAX,
                          f'after "{caption}": {name} shows no series yet but has {gained} '
                          "red pixels more than at start")
            check(abs(now_stray - stray) <= STRAY_MAX,
                  f'after "{caption}": {now_stray - stray} more red pixels outside the charts')
            log(f'ok: after "{caption}": curves in {sorted(shown)} and nowhere else '
                f"(red pixels, reach: {summary})")
            previous = content

        frame.save_png(os.path.join(artifacts, "window-after-all.png"))

        # Running a command again redraws the same points, not more of them.
        tx, ty = targets[ORDER[0]]
        session.click(win.client[0] + tx, win.client[1] + ty)
        time.sleep(0.5)
        _, content = win.capture("after-repeat")
        check(content.data == previous.data,
              f'running "{ORDER[0]}" again changed the picture '
              f"(see menu-{win.shots}-after-repeat.png)")
        log(f'ok: "{ORDER[0]}" again leaves the picture as it was')

        tx, ty = targets["Выход"]
        session.click(win.client[0] + tx, win.client[1] + ty)
        expect_exit(proc, 0, '"Выход"')
        log('ok: "Выход" ends the program with exit code 0')
    finally:
        xh.stop_process(proc)


def close_box(frame, client):
    """Centre of the close box, the rightmost button on the title bar of the
    frame picture; client is the client area's rectangle on the screen. The
    title bar's colour changes from row to row but not along a row, so a
    button is a run of columns that differ from the bar in several rows."""
    rows = client[1] - frame.y
    check(rows >= 8, f"the window has no title bar ({rows} px above the client)")
    bar = [frame.rgb(frame.width * 3 // 4, y) for y in range(rows)]
    right = client[0] + client[2] - frame.x  # first column of the right border

    def marked(x):
        return [y for y in range(rows) if xh.differs(frame.rgb(x, y), bar[y], 12)]

    x = right - 1
    while x > frame.width // 2 and len(marked(x)) < 2:
        x -= 1
    end = x
    while x > frame.width // 2 and len(marked(x)) >= 2:
        x -= 1
    width = end - x
    check(8 <= width <= 40 and right - end < 20,
          f"no close box at the right of the title bar (run of {width} px ending {right - end} "
          "px from the border)")
    ys = [y for c in range(x + 1, end + 1) for y in marked(c)]
    return frame.x + (x + 1 + end) // 2, frame.y + (min(ys) + max(ys)) // 2


def close_box_run(session, program, artifacts):
    proc = launch(session, program, artifacts, "run-close")
    try:
        win = Window(session, proc, artifacts, "close")
        frame, _ = win.capture("start")
        # openbox answers a click on its close box with a WM_DELETE_WINDOW
        # request to the client, as every window manager does.
        box = close_box(frame, win.client)
        session.click(*box)
        expect_exit(proc, 0, "the close box")
        log(f"ok: the close box (clicked at {box}) ends the program with exit code 0")
    finally:
        xh.stop_process(proc)


def main(argv):
    def body(program, artifacts):
        no_display_runs(program, artifacts)
        with xh.XSession(artifacts) as session:
            log(f"ok: Xvfb on {session.display} with openbox")
            menu_run(session, program, artifacts)
            close_box_run(session, program, artifacts)
    return xh.x_script(argv, __doc__, body)

if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
