#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Forms in the real Qt Designer: starts Xvfb with openbox and opens a copy
of each form in Designer with the chart plugin on its plugin path; checks by
pixels that the charts are live (they draw colours only a TChart draws, no
placeholder widget), saves the form with Ctrl+S, and runs the form
comparisons of tst_designerplugin on the files Designer wrote, so a property
Designer drops or misspells on saving fails the test. The forms are Unit1.ui
and DesignerValues.ui, a chart with every setting changed.

Usage: designer_test.py DESIGNER PLUGIN_ROOT TST_DESIGNERPLUGIN UNIT1_UI VALUES_UI ARTIFACT_DIR
  PLUGIN_ROOT is the folder whose designer/ subfolder holds the plugin.
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or no Designer here).
"""

import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
import xharness as xh  # noqa: E402
from xharness import check, log  # noqa: E402

STEP_TIMEOUT = 60  # seconds; Designer starts slowly on a loaded machine
# A colour each form's charts paint over a large area, and how many pixels of
# it live charts show at least: Unit1.ui's default pale 3-D left walls (Chart1
# and Chart3), and DesignerValues.ui's panel colour.
LEFT_WALL = (255, 255, 192)
VALUES_PANEL = (10, 20, 30)
# Where a fresh Designer on a 1920 x 1080 screen shows its forms (between the
# widget box and the object inspector, whose pale rows must not count), the
# object inspector's row of Chart1, a row of the property editor's name
# column, and the value of bevelOuter once the editor shows the end of
# Chart1's properties.
FORM_AREA = (250, 75, 1140, 980)  # left, top, width, height in the window
CHART1_ROW = (1512, 183)
PROPERTY_NAMES = (1440, 540)
BEVEL_VALUE = (1622, 490)


def pixels_of(image, colour):
    return [(x, y) for y in range(image.height) for x in range(image.width)
            if not xh.differs(image.rgb(x, y), colour, 2)]


def designer_run(session, designer, plugin_root, form, artifacts, name, colour, at_least,
                 select_chart1=False):
    env = session.env(QT_PLUGIN_PATH=plugin_root, HOME=session.tmp,
                      XDG_CONFIG_HOME=session.tmp)
    proc = xh.launch([designer, form], env, os.path.join(artifacts, "designer.log"))
    try:
        win = session.find_window(proc.pid, "Qt Designer", STEP_TIMEOUT)
        rect, _ = session.placed_rects(win, STEP_TIMEOUT)

        def charts_drawn():
            shot = session.settled(rect, timeout=STEP_TIMEOUT)
            left, top, width, height = FORM_AREA
            shot = shot.crop(left, top, min(width, shot.width - left), min(height, shot.height - top))
            count = len(pixels_of(shot, colour))
            return count if count >= at_least else None

        try:
            count = xh.wait_until(charts_drawn, STEP_TIMEOUT, 0.5, "live charts")
        finally:
            session.screen.capture(*rect).save_png(os.path.join(artifacts, f"{name}-form.png"))
        log(f"ok: Designer shows {name} with live charts ({count} pixels of {colour})")

        if select_chart1:
            # Select Chart1 in the object inspector, then show the chart's own
            # properties, which the property editor lists last, for the record.
            session.click(rect[0] + CHART1_ROW[0], rect[1] + CHART1_ROW[1])
            time.sleep(1)
            session.click(rect[0] + PROPERTY_NAMES[0], rect[1] + PROPERTY_NAMES[1])
            session.run(["xdotool", "key", "End"])
            session.park_pointer()
            session.settled(rect, timeout=STEP_TIMEOUT).save_png(
                os.path.join(artifacts, f"{name}-chart1-properties.png"))

        before = os.stat(form).st_mtime_ns
        session.run(["xdotool", "windowactivate", "--sync", str(win)], check=False)
        session.run(["xdotool", "key", "--clearmodifiers", "ctrl+s"])
        xh.wait_until(lambda: os.stat(form).st_mtime_ns != before, STEP_TIMEOUT, 0.2,
                      "Designer to save the form")
        time.sleep(0.5)  # let the write finish
        log(f"ok: Designer saved {name}")

        if select_chart1:
            # After the save, so a click that lands elsewhere changes nothing
            # checked: open the drop-down of Chart1's bevel, for the record.
            # The first click selects the row, the second opens the editor.
            # The pointer stays put: the open drop-down grabs it.
            session.click(rect[0] + BEVEL_VALUE[0], rect[1] + BEVEL_VALUE[1])
            time.sleep(1)
            session.run(["xdotool", "click", "1"])
            time.sleep(1)  # no settling: the editor's text cursor blinks
            session.screen.capture(*rect).save_png(
                os.path.join(artifacts, f"{name}-chart1-bevel.png"))
            session.run(["xdotool", "key", "Escape"])
    finally:
        xh.stop_process(proc)


def main(argv):
    if len(argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    designer, plugin_root, tst, unit1, values, artifacts = (os.path.abspath(a) for a in argv[1:])
    if not shutil.which("Xvfb") or not os.access(designer, os.X_OK):
        print("SKIP: Xvfb or Qt Designer is not installed (bash scripts/install-deps.sh test)")
        return xh.SKIPPED
    saved_unit1 = os.path.join(artifacts, "Unit1.ui")
    saved_values = os.path.join(artifacts, "DesignerValues.ui")

    def body():
        shutil.copyfile(unit1, saved_unit1)
        shutil.copyfile(values, saved_values)
        with xh.XSession(artifacts, 1920, 1080) as session:
            designer_run(session, designer, plugin_root, saved_unit1, artifacts, "Unit1",
                         LEFT_WALL, 2000, select_chart1=True)
            designer_run(session, designer, plugin_root, saved_values, artifacts,
                         "DesignerValues", VALUES_PANEL, 5000)
        env = dict(os.environ, FP_FORM_UI=saved_unit1,
                   FP_VALUES_UI=saved_values)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        done = subprocess.run([tst, "formMatchesCompiled", "designerSpellingMatchesCompiled"],
                              env=env, capture_output=True, text=True, timeout=120)
        with open(os.path.join(artifacts, "compare.log"), "w") as f:
            f.write(done.stdout + done.stderr)
        check(done.returncode == 0,
              f"a form Designer saved differs from the compiled one:\n{done.stdout}")
        log("ok: both forms Designer saved still equal their compiled forms")
    return xh.run_test(artifacts, body)


if __name__ == "__main__":
    xh.exit_on_signals()
    sys.exit(main(sys.argv))
