#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Compares the chart library of this build with the ABI recorded for its
SOVERSION (chart/abi/libfpchart.so.<N>.abi.xz), as libabigail's abidiff sees
them through the public headers: private types do not count.

Additions (new functions, new classes) keep programs built against the
recorded ABI working and pass. Any other change the tool reports (a removed
or changed function, a class that changed size, layout or virtual table)
fails, unless SOVERSION was raised with it: then no baseline exists for the
new SOVERSION yet, the differences to the older one are shown, and the check
passes, asking for the new ABI to be recorded (target abi-dump).

Usage: check_abi.py --abidiff ABIDIFF --library LIB --baseline-dir DIR
                    --soversion N --headers DIR...
Exit codes: 0 passed, 1 failed.
"""

import argparse
import lzma
import os
import re
import subprocess
import sys
import tempfile

# abidiff's exit status is a bit field.
ABIDIFF_ERROR = 1
ABIDIFF_USAGE_ERROR = 2
ABIDIFF_ABI_CHANGE = 4


def unpacked(baseline, directory):
    """The recorded ABI as abidiff reads it: the XML, out of its xz file."""
    path = os.path.join(directory, os.path.basename(baseline)[:-len(".xz")])
    with lzma.open(baseline) as packed, open(path, "wb") as xml:
        xml.write(packed.read())
    return path


def abidiff(args, baseline, extra):
    with tempfile.TemporaryDirectory() as directory:
        return compare(args, unpacked(baseline, directory), extra)


def compare(args, baseline, extra):
    argv = [args.abidiff, "--drop-private-types", "--exported-interfaces-only",
            "--fail-no-debug-info", "--no-show-locs"]
    for d in args.headers:
        argv += ["--headers-dir2", d]
    argv += extra + [baseline, args.library]
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    report = (done.stdout + done.stderr).strip()
    if done.returncode & (ABIDIFF_ERROR | ABIDIFF_USAGE_ERROR):
        raise RuntimeError(f"abidiff could not compare ({done.returncode}); the library "
                           f"needs debug information (-g):\n{' '.join(argv)}\n{report}")
    return bool(done.returncode & ABIDIFF_ABI_CHANGE), report


def baselines(directory):
    found = {}
    for name in os.listdir(directory):
        m = re.fullmatch(r"libfpchart\.so\.(\d+)\.abi\.xz", name)
        if m:
            found[int(m.group(1))] = os.path.join(directory, name)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--abidiff", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--baseline-dir", required=True)
    parser.add_argument("--soversion", type=int, required=True)
    parser.add_argument("--headers", nargs="+", required=True)
    args = parser.parse_args()

    recorded = baselines(args.baseline_dir)
    try:
        if args.soversion not in recorded:
            older = [n for n in recorded if n < args.soversion]
            if not older:
                print(f"FAILED: no ABI recorded for libfpchart.so.{args.soversion} in "
                      f"{args.baseline_dir}; write it with the target abi-dump")
                return 1
            previous = max(older)
            _, report = abidiff(args, recorded[previous], [])
            print(f"SOVERSION went from {previous} to {args.soversion}, so the ABI may "
                  f"change. Against libfpchart.so.{previous}:\n{report or '(no change)'}\n"
                  f"Record the ABI of libfpchart.so.{args.soversion} with the target abi-dump.")
            return 0

        baseline = recorded[args.soversion]
        changed, report = abidiff(args, baseline, ["--no-added-syms"])
        if changed:
            print(f"FAILED: the ABI of libfpchart.so.{args.soversion} changed incompatibly "
                  f"against {baseline}:\n{report}\n"
                  "Keep the change compatible (a new function instead of a changed one; "
                  "new data in the class's Private), or raise FPCHART_SOVERSION in "
                  "chart/CMakeLists.txt and record the new ABI with the target abi-dump.")
            return 1
        added, report = abidiff(args, baseline, [])
        if added:
            print(f"additions to libfpchart.so.{args.soversion}, compatible:\n{report}\n"
                  "(the target abi-dump records them)")
        print(f"passed: libfpchart.so.{args.soversion} keeps the ABI of {baseline}")
        return 0
    except RuntimeError as e:
        print(f"FAILED: {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
