#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""The built program's charts under a real pointer and keyboard: Xvfb with
openbox, input through XTEST. After "График", the wheel over Chart1 changes
its pixels and Home gives back the identical picture, Alt+Left the zoomed one
and Alt+Right the first again; the wheel over the bottom labels changes the
curve but not the left labels; a box started on the 3-D back wall above
the plot zooms; a right click opens the context menu at the
cursor with its eight items; Tab moves the keyboard focus
Chart1 -> Chart2 -> Chart3 (seen by the focus frame). Last, it zooms Chart1,
points at a sample and saves the window with the readout as zoomed-readout.png.
Through AT-SPI, Chart1's description gives all 45 points at first and, zoomed,
how many of the 45 are in view.

Usage: realx_interact_test.py PROGRAM ARTIFACT_DIR   (FP_ATSPI_PROBE names the
atspi-probe helper)
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb on this machine).
"""

import os
import re
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
import realx_test as rx  # noqa: E402
import xharness as xh  # noqa: E402
from realx_test import STEP_TIMEOUT, find_layout, inset  # noqa: E402
from xharness import Failure, check, log  # noqa: E402

MENU_ITEMS = 8  # "Сбросить масштаб", "Шаг назад", "Шаг вперёд" … "Печать…"


class Charts(rx.Window):
    """The program's window and its charts, in screen coordinates."""

    def __init__(self, session, proc, artifacts):
        super().__init__(session, proc, artifacts, "interact")
        content = self.shot(park=True)
        rects, self.menu = find_layout(content)
        cx, cy = self.client[:2]
        self.rects = {n: (x + cx, y + cy, w, h) for n, (x, y, w, h) in rects.items()}

    def shot(self, rect=None, park=False):
        if park:
            self.session.park_pointer()
        return self.session.settled(rect or self.client, timeout=STEP_TIMEOUT)

    def chart(self, name, park=True):
        return self.shot(self.rects[name], park)

    def centre(self, name):
        x, y, w, h = self.rects[name]
        return x + w // 2, y + h // 2

    def key(self, *keys):
        self.session.run(["xdotool", "key", "--clearmodifiers", *keys])

    def pointer_windows(self):
        out = self.session.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(self.proc.pid), ""], check=False)
        return {int(w) for w in out.split()} - {self.id}

    def save(self, image, name):
        path = os.path.join(self.artifacts, name)
        image.save_png(path)
        return path


def plot_first(charts):
    tx, ty = charts.menu["График"]
    charts.session.click(charts.client[0] + tx, charts.client[1] + ty)
    x, y, w, h = inset(charts.rects["Chart1"])

    def curve():
        return len(xh.red_pixels(charts.session.screen.capture(x, y, w, h), (0, 0, w, h))) > 80
    xh.wait_until(curve, STEP_TIMEOUT, 0.1, "the sine in Chart1")
    log('ok: "График" drew the sine into Chart1')


def wheel_and_home(charts):
    before = charts.chart("Chart1")
    cx, cy = charts.centre("Chart1")
    charts.session.move_pointer(cx, cy)
    charts.session.run(["xdotool", "click", "4", "click", "4"])  # two notches up
    time.sleep(0.3)
    zoomed = charts.chart("Chart1")
    changed = sum(1 for i in range(0, len(zoomed.data), 4) if zoomed.data[i:i + 3]
                  != before.data[i:i + 3])
    check(changed > 100, f"the wheel over Chart1 changed only {changed} pixels")
    log(f"ok: the wheel over Chart1 changed {changed} pixels")

    # A click gives the chart focus without a frame; Home resets its view.
    charts.session.click(cx, cy)
    charts.key("Home")
    time.sleep(0.3)
    after = charts.chart("Chart1")
    if after.data != before.data:
        charts.save(before, "home-expected.png")
        charts.save(after, "home-got.png")
    check(after.data == before.data, "Home did not give back Chart1's first picture "
          "(home-expected.png, home-got.png)")
    log("ok: Home gave back Chart1's first picture, pixel for pixel")

    # One step back is the zoomed view, one forward the reset again.
    for keys, expected, name in (("alt+Left", zoomed, "zoomed"), ("alt+Right", before, "first")):
        charts.key(keys)
        time.sleep(0.3)
        got = charts.chart("Chart1")
        if got.data != expected.data:
            charts.save(expected, f"{keys}-expected.png")
            charts.save(got, f"{keys}-got.png")
        check(got.data == expected.data, f"{keys} did not give back Chart1's {name} picture "
              f"({keys}-expected.png, {keys}-got.png)")
        log(f"ok: {keys} gave back Chart1's {name} picture, pixel for pixel")


def axis_wheel(charts):
    """The wheel over the bottom labels zooms X alone: the curve changes, the
    left labels, which show Y, stay pixel for pixel; Home gives back the
    first picture."""
    before = charts.chart("Chart1")
    x, y, w, h = charts.rects["Chart1"]
    red = xh.red_pixels(before, (0, 0, w, h))
    check(len(red) > 80, "no curve in Chart1 to aim at")
    left = min(px for px, _ in red)
    low = max(py for _, py in red)  # the curve's lowest row, the plot's bottom
    charts.session.move_pointer(x + w // 2, y + low + 8)  # on the bottom labels
    charts.session.run(["xdotool", "click", "4", "click", "4"])
    time.sleep(0.3)
    after = charts.chart("Chart1")
    changed = sum(1 for i in range(0, len(after.data), 4)
                  if after.data[i:i + 3] != before.data[i:i + 3])
    strip = (0, 0, max(left - 3, 1), h)  # the left labels, left of the curve
    same_left = before.crop(*strip).data == after.crop(*strip).data
    if changed <= 100 or not same_left:
        charts.save(before, "axis-wheel-before.png")
        charts.save(after, "axis-wheel-after.png")
    check(changed > 100, f"the wheel over Chart1's bottom labels changed only {changed} pixels "
          "(axis-wheel-before.png, axis-wheel-after.png)")
    check(same_left, "the wheel over Chart1's bottom labels changed its left labels "
          "(axis-wheel-before.png, axis-wheel-after.png)")
    charts.save(after, "axis-wheel.png")
    log(f"ok: the wheel over the bottom labels changed {changed} pixels, none left of the plot "
        "(axis-wheel.png)")
    charts.session.click(x + w // 2, y + h // 2)
    charts.key("Home")
    time.sleep(0.3)
    check(charts.chart("Chart1").data == before.data, "Home did not undo the axis zoom")
    log("ok: Home gave back Chart1's first picture after the axis zoom")


def back_wall_box(charts):
    """Chart1 is drawn in 3-D: a box started on the back wall's band above
    the front plane zooms as one started inside the plot does."""
    before = charts.chart("Chart1")
    x, y, w, h = charts.rects["Chart1"]
    red = xh.red_pixels(before, (0, 0, w, h))
    left = min(px for px, _ in red)
    top = min(py for _, py in red)  # the sine's peak, the plot's top row
    session = charts.session
    start = (x + left + 40, y + top - 8)  # above the front plane, on the wall
    session.move_pointer(*start)
    session.run(["xdotool", "mousedown", "1"])
    session.move_pointer(start[0] + 20, start[1] + 30)
    session.move_pointer(start[0] + 70, start[1] + 90)
    session.run(["xdotool", "mouseup", "1"])
    time.sleep(0.3)
    after = charts.chart("Chart1")
    changed = sum(1 for i in range(0, len(after.data), 4)
                  if after.data[i:i + 3] != before.data[i:i + 3])
    charts.save(after, "back-wall-box.png")
    check(changed > 100, f"a box from the back wall's band changed only {changed} pixels "
          "(back-wall-box.png)")
    log(f"ok: a box from the back wall's band zoomed Chart1, {changed} pixels changed "
        "(back-wall-box.png)")
    charts.session.click(x + w // 2, y + h // 2)
    charts.key("Home")
    time.sleep(0.3)
    check(charts.chart("Chart1").data == before.data, "Home did not undo the box zoom")


def context_menu(charts):
    x, y, w, h = charts.rects["Chart1"]
    px, py = x + w // 3, y + h // 2
    before = charts.pointer_windows()
    charts.session.move_pointer(px, py)
    charts.session.run(["xdotool", "click", "3"])
    menu = xh.wait_until(lambda: next(iter(charts.pointer_windows() - before), None),
                         STEP_TIMEOUT, 0.1, "the context menu")
    mx, my, mw, mh = charts.session.client_rect(menu)
    check(abs(mx - px) <= 2 and abs(my - py) <= 2,
          f"the context menu opened at ({mx}, {my}), the cursor was at ({px}, {py})")
    image = charts.shot((mx, my, mw, mh))
    charts.save(image, "context-menu.png")
    # Items are the bands of rows with text; separators are single rows.
    background = image.rgb(mw - 3, 3)

    def ink(row):
        return sum(1 for p in image.row(row, 4, mw - 4) if xh.differs(p, background, 60))

    rows = [ink(r) > 0 for r in range(mh)]
    bands, run = [], 0
    for r, inked in enumerate(rows + [False]):
        if inked:
            run += 1
        elif run:
            bands.append(run)
            run = 0
    texts = [b for b in bands if b >= 5]
    check(len(texts) == MENU_ITEMS,
          f"the context menu shows {len(texts)} items, expected {MENU_ITEMS} "
          f"(bands of text rows {bands}; context-menu.png)")
    log(f"ok: the context menu opened at the cursor ({mx}, {my}) with {len(texts)} items")
    charts.key("Escape")
    xh.wait_until(lambda: not (charts.pointer_windows() - before), STEP_TIMEOUT, 0.1,
                  "the context menu to close")


def tab_order(charts):
    # Focus Chart1 by the mouse (no frame), then walk on with Tab.
    x, y, w, h = charts.rects["Chart1"]
    charts.session.click(x + 3, y + h - 3)  # on the panel, outside the plot
    plain = {n: charts.chart(n) for n in charts.rects}
    for expected in ("Chart2", "Chart3", "Chart1"):
        charts.key("Tab")
        time.sleep(0.3)
        shots = {n: charts.chart(n) for n in charts.rects}
        framed = [n for n in charts.rects if shots[n].data != plain[n].data]
        charts.save(shots[expected], f"focus-{expected}.png")
        check(framed == [expected],
              f"after Tab the focus frame shows on {framed}, expected only {expected}")
        log(f"ok: Tab moved the focus to {expected}")


def zoomed_readout(charts):
    """Zooms Chart1 into the hump of the sine right of zero and points at a
    sample near the middle."""
    x, y, w, h = charts.rects["Chart1"]
    session = charts.session
    session.move_pointer(x + w * 30 // 100, y + h * 20 // 100)
    session.run(["xdotool", "mousedown", "1"])
    session.move_pointer(x + w * 40 // 100, y + h * 40 // 100)
    session.move_pointer(x + w * 58 // 100, y + h * 62 // 100)
    session.run(["xdotool", "mouseup", "1"])
    time.sleep(0.3)
    image = charts.chart("Chart1")
    reds = sorted(xh.red_pixels(image, inset((0, 0, w, h), 6)),
                  key=lambda p: abs(p[0] - w // 2) + abs(p[1] - h // 2))
    check(reds, "no curve left in the zoomed Chart1")
    before = charts.pointer_windows()
    # The readout appears within a few pixels of a sample, so walk along the curve.
    for px, py in reds[::3]:
        session.move_pointer(x + px, y + py)
        time.sleep(0.05)
        tip = charts.pointer_windows() - before
        if tip:
            time.sleep(0.3)
            tx, ty, tw, th = session.client_rect(next(iter(tip)))
            ox, oy, ow, oh = charts.outer
            right = max(ox + ow, tx + tw)
            bottom = max(oy + oh, ty + th)
            shot = session.screen.capture(ox, oy, right - ox, bottom - oy)
            path = charts.save(shot, "zoomed-readout.png")
            log(f"ok: the readout shows at ({tx}, {ty}); window saved as {path}")
            return
    raise Failure("no readout appeared along the zoomed curve")


def chart1_description(charts):
    """Chart1's description, as assistive technology reads it."""
    lines = [line for line in xh.atspi_lines(charts.session, "describe", "function-plots")
             if line.startswith("sin(x): ")]
    check(len(lines) == 1, f"not one description of Chart1 (sin(x)) through AT-SPI: {lines}")
    return lines[0][len("sin(x): "):]


def described_whole(charts):
    text = chart1_description(charts)
    check(text.startswith("Sin(x): 45 точек, x "),
          f"Chart1's description does not give its 45 points: {text!r}")
    log(f"ok: Chart1 is described as {text!r}")


def described_zoomed(charts):
    text = chart1_description(charts)
    shown = re.match(r"Sin\(x\): в видимой области (\d+) из 45 точек, x ", text)
    check(shown and 0 < int(shown.group(1)) < 45,
          f"zoomed, Chart1's description does not say how many of its 45 points are in "
          f"view: {text!r}")
    log(f"ok: zoomed, Chart1 is described as {text!r}")


def interaction_run(session, program, artifacts):
    proc = rx.launch(session, program, artifacts, "run-interact")
    try:
        charts = Charts(session, proc, artifacts)
        plot_first(charts)
        described_whole(charts)
        wheel_and_home(charts)
        axis_wheel(charts)
        back_wall_box(charts)
        context_menu(charts)
        tab_order(charts)
        for caption in ("График 2", "График 3"):
            tx, ty = charts.menu[caption]
            session.click(charts.client[0] + tx, charts.client[1] + ty)
        time.sleep(0.5)
        zoomed_readout(charts)
        described_zoomed(charts)
    finally:
        xh.stop_process(proc)


def main(argv):
    def body(program, artifacts):
        with xh.XSession(artifacts) as session:
            log(f"ok: Xvfb on {session.display} with openbox")
            xh.enable_accessibility(session)
            interaction_run(session, program, artifacts)
    return xh.x_script(argv, __doc__, body)

if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
