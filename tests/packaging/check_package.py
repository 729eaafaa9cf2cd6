#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Builds the Debian package with CPack from a configured and built tree and
checks it as a user's apt would get it: its name, its control fields (the
Depends dpkg-shlibdeps found, naming the Qt libraries), exactly the files it
carries, lintian with no errors, and the program from the unpacked package
showing its window, with the program's icon, in a real X server.

Usage: check_package.py --cpack CPACK --config CPackConfig.cmake --work DIR
                        --version V --app-id ID --icon-sizes N...
Exit codes: 0 passed, 1 failed.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xharness as xh  # noqa: E402
from xharness import Failure, check, log  # noqa: E402

QT_LIBRARIES = ("libqt6core6", "libqt6gui6", "libqt6widgets6")
EXTRA_DEPENDS = ("fonts-liberation2",)


def run(argv, **kwargs):
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          **kwargs)
    if done.returncode != 0:
        raise Failure(f"{' '.join(argv)} failed ({done.returncode}):\n"
                      f"{done.stdout}{done.stderr}")
    return done.stdout


def build(args):
    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    os.makedirs(args.work)
    run([args.cpack, "--config", args.config, "-B", args.work])
    arch = run(["dpkg", "--print-architecture"]).strip()
    name = f"function-plots_{args.version}_{arch}.deb"
    debs = [os.path.basename(p) for p in glob.glob(os.path.join(args.work, "*.deb"))]
    check(debs == [name], f"CPack made {debs}, expected just {name}")
    log(f"ok: CPack made {name}")
    return os.path.join(args.work, name)


def depends_names(field):
    """Package names of a Depends field, alternatives included."""
    return {re.split(r"[\s(:]", alt.strip())[0]
            for part in field.split(",") for alt in part.split("|") if alt.strip()}


def control(deb, args):
    fields = {}
    for key in ("Package", "Version", "Architecture", "Depends", "Recommends", "Section"):
        fields[key] = run(["dpkg-deb", "--field", deb, key]).strip()
    log("control: " + "; ".join(f"{k}: {v}" for k, v in fields.items()))
    check(fields["Package"] == "function-plots", f"Package: {fields['Package']}")
    check(fields["Version"] == args.version,
          f"Version: {fields['Version']}, project() says {args.version}")
    depends = depends_names(fields["Depends"])
    for name in QT_LIBRARIES + EXTRA_DEPENDS + ("libc6", "libstdc++6"):
        check(name in depends, f"Depends lacks {name}: {fields['Depends']}")
    check("qt6-wayland" in depends_names(fields["Recommends"]),
          f"Recommends lacks qt6-wayland: {fields['Recommends']}")
    log(f"ok: Depends names {', '.join(QT_LIBRARIES + EXTRA_DEPENDS)}")


def expected_files(args):
    share = "./usr/share"
    files = {"./usr/bin/function-plots",
             f"{share}/applications/{args.app_id}.desktop",
             f"{share}/metainfo/{args.app_id}.metainfo.xml",
             f"{share}/man/man1/function-plots.1.gz",
             f"{share}/doc/function-plots/copyright",
             f"{share}/doc/function-plots/changelog.gz",
             f"{share}/icons/hicolor/scalable/apps/function-plots.svg"}
    files |= {f"{share}/icons/hicolor/{n}x{n}/apps/function-plots.png" for n in args.icon_sizes}
    return files


def contents(deb, args):
    files = {}
    for line in run(["dpkg-deb", "--contents", deb]).splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        check(owner == "root/root", f"{path} is owned by {owner}")
        if not mode.startswith("d"):
            files[path] = mode
    expected = expected_files(args)
    check(set(files) == expected,
          f"files in the package: missing {sorted(expected - set(files))}, "
          f"unexpected {sorted(set(files) - expected)}")
    check(files["./usr/bin/function-plots"] == "-rwxr-xr-x",
          f"/usr/bin/function-plots has mode {files['./usr/bin/function-plots']}")
    log(f"ok: the package holds exactly the {len(files)} expected files")


def lint(deb, work):
    done = subprocess.run(["lintian", "--tag-display-limit", "0", deb], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)
    report = (done.stdout + done.stderr).strip()
    with open(os.path.join(work, "lintian.txt"), "w") as f:
        f.write(report + "\n")
    log("lintian:\n" + (report or "(nothing)"))
    errors = [line for line in report.splitlines() if line.startswith("E:")]
    check(not errors, f"lintian reports {len(errors)} error(s)")
    check(done.returncode in (0, 1) and "internal error" not in report.lower(),
          f"lintian did not run through (exit {done.returncode})")
    log("ok: lintian reports no errors")


def icon_sizes_of(session, window):
    out = session.run(["xprop", "-id", str(window), "_NET_WM_ICON"], check=False)
    return {(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out)}


def starts(deb, args):
    root = tempfile.mkdtemp(prefix="fp-deb-", dir=args.work)
    run(["dpkg-deb", "-x", deb, root])
    program = os.path.join(root, "usr", "bin", "function-plots")
    artifacts = os.path.join(args.work, "artifacts")
    with xh.XSession(artifacts) as session:
        proc = xh.launch([program], session.env(), os.path.join(artifacts, "program.log"))
        try:
            window = session.find_window(proc.pid, "Form1")
            x, y, w, h = session.client_rect(window)
            check(w >= 600 and h >= 300, f"the window is only {w}x{h}")
            shot = session.settled((x, y, w, h))
            shot.save_png(os.path.join(artifacts, "unpacked.png"))
            colours = {shot.rgb(i, j) for j in range(0, h, 4) for i in range(0, w, 4)}
            check(len(colours) >= 4, f"the window shows only {len(colours)} colours")
            log(f"ok: the unpacked program shows its window Form1, {w}x{h}")
            sizes = icon_sizes_of(session, window)
            # The window carries the sizes title bars draw; launchers take the
            # installed icon.
            wanted = {(n, n) for n in args.icon_sizes if n <= 64}
            check(sizes == wanted, f"the window's icon has sizes {sorted(sizes)}, "
                  f"expected {sorted(wanted)}")
            log(f"ok: the window carries the program's icon in {len(sizes)} sizes")
            check(proc.poll() is None, f"the program exited with {proc.returncode}")
        finally:
            xh.stop_process(proc)
    shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--icon-sizes", type=int, nargs="+", required=True)
    args = parser.parse_args()
    xh.exit_on_signals()
    try:
        deb = build(args)
        control(deb, args)
        contents(deb, args)
        lint(deb, args.work)
        starts(deb, args)
    except (Failure, xh.HarnessError) as e:
        log(f"FAILED: {e}")
        return 1
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
