#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Builds the Debian packages with CPack from a configured and built tree and
checks them as a user's apt would get them: the four packages, split as
Debian splits a library (libfpchart<N>, libfpchart-dev, the Designer plugin
qt6-designer-plugin-fpchart, the program function-plots), and with the
documentation built libfpchart-doc for all architectures; in each its
control fields (the Depends dpkg-shlibdeps found, naming the Qt libraries,
and the packages' own dependencies on each other), the library's shlibs and
ldconfig trigger, exactly the files it carries, and lintian with neither
errors nor warnings. Then the program, unpacked from its package and the
library's, must show its window with the program's icon in a real X server,
and the minimal example must build against the unpacked -dev package with
find_package(FpChart CONFIG) and pass its self-test.

Usage: check_package.py --cpack CPACK --cmake CMAKE --config CPackConfig.cmake
                        --work DIR --version V --soversion N --libdir DIR
                        --designer-dir DIR --app-id ID --icon-sizes N...
                        --headers H... --example DIR
                        [--docs-html DIR --docs-dir DIR]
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


def run(argv, **kwargs):
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          **kwargs)
    if done.returncode != 0:
        raise Failure(f"{' '.join(argv)} failed ({done.returncode}):\n"
                      f"{done.stdout}{done.stderr}")
    return done.stdout


class Packages:
    """The names of the packages and what each must hold."""

    def __init__(self, args):
        self.args = args
        self.lib = f"libfpchart{args.soversion}"
        self.dev = "libfpchart-dev"
        self.plugin = "qt6-designer-plugin-fpchart"
        self.app = "function-plots"
        self.doc = "libfpchart-doc" if args.docs_html else None
        self.names = tuple(n for n in (self.lib, self.dev, self.doc, self.plugin, self.app) if n)

    def docs(self, name):
        return {f"./usr/share/doc/{name}/copyright", f"./usr/share/doc/{name}/changelog.gz"}

    def files(self, name):
        """Files (and symbolic links, as path -> target) of a package."""
        a = self.args
        lib = f"./usr/{a.libdir}"
        share = "./usr/share"
        so = "libfpchart.so"
        if name == self.lib:
            return self.docs(name) | {f"{lib}/{so}.{a.version}",
                                      f"{lib}/{so}.{a.soversion} -> {so}.{a.version}"}
        if name == self.dev:
            cmake = f"{lib}/cmake/FpChart"
            return self.docs(name) | {f"./usr/include/fpchart/{h}" for h in a.headers} | {
                "./usr/include/fpchart/fpchart_export.h",
                f"{lib}/{so} -> {so}.{a.soversion}",
                f"{cmake}/FpChartConfig.cmake", f"{cmake}/FpChartConfigVersion.cmake",
                f"{cmake}/FpChartTargets.cmake", f"{cmake}/FpChartTargets-<config>.cmake",
                f"{lib}/pkgconfig/fpchart.pc"}
        if name == self.doc:
            # The HTML as the build made it, but for the help project
            # qhelpgenerator read, and the help file made of it.
            doc = f"./usr/{a.docs_dir}"
            html = {os.path.relpath(p, a.docs_html)
                    for p in glob.glob(os.path.join(a.docs_html, "**"), recursive=True)
                    if os.path.isfile(p)} - {"index.qhp"}
            check(len(html) > 20 and "index.html" in html, f"the built HTML is {sorted(html)}")
            return self.docs(name) | {f"{doc}/html/{p}" for p in html} | {
                f"{doc}/fpchart.qch", f"./usr/share/doc-base/{name}.fpchart"}
        if name == self.plugin:
            # Relative to the prefix, or absolute where Qt's prefix is another.
            plugins = os.path.join("/usr", a.designer_dir)
            return self.docs(name) | {f".{plugins}/libtchartplugin.so"}
        files = {"./usr/bin/function-plots",
                 f"{share}/applications/{a.app_id}.desktop",
                 f"{share}/metainfo/{a.app_id}.metainfo.xml",
                 f"{share}/man/man1/function-plots.1.gz",
                 f"{share}/icons/hicolor/scalable/apps/function-plots.svg"} | self.docs(name)
        files |= {f"{share}/icons/hicolor/{n}x{n}/apps/function-plots.png" for n in a.icon_sizes}
        return files


def build(args, packages):
    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    os.makedirs(args.work)
    run([args.cpack, "--config", args.config, "-B", args.work])
    arch = run(["dpkg", "--print-architecture"]).strip()
    wanted = {name: f"{name}_{args.version}_{'all' if name == packages.doc else arch}.deb"
              for name in packages.names}
    debs = sorted(os.path.basename(p) for p in glob.glob(os.path.join(args.work, "*.deb")))
    check(debs == sorted(wanted.values()), f"CPack made {debs}, expected {sorted(wanted.values())}")
    log(f"ok: CPack made {', '.join(debs)}")
    return {name: os.path.join(args.work, deb) for name, deb in wanted.items()}


def depends_names(field):
    """Package names of a Depends field, alternatives included."""
    return {re.split(r"[\s(:]", alt.strip())[0]
            for part in field.split(",") for alt in part.split("|") if alt.strip()}


def fields_of(deb):
    fields = {}
    for key in ("Package", "Version", "Architecture", "Section", "Depends", "Recommends",
                "Suggests"):
        fields[key] = run(["dpkg-deb", "--field", deb, key]).strip()
    return fields


def control(debs, args, packages):
    for name, deb in debs.items():
        fields = fields_of(deb)
        log(f"control of {name}: " + "; ".join(f"{k}: {v}" for k, v in fields.items() if v))
        check(fields["Package"] == name, f"Package: {fields['Package']}")
        check(fields["Version"] == args.version,
              f"{name}: Version {fields['Version']}, project() says {args.version}")
        depends = fields["Depends"]
        names = depends_names(depends)
        needs_lib = f"{packages.lib} (>= {args.version})"
        if name == packages.lib:
            wanted = QT_LIBRARIES + ("libqt6svg6", "libqt6printsupport6", "libc6", "libstdc++6")
            section = "libs"
        elif name == packages.dev:
            wanted = (packages.lib, "qt6-base-dev")
            section = "libdevel"
            check(f"{packages.lib} (= {args.version})" in depends,
                  f"{name} must depend on exactly its library's version: {depends}")
            if packages.doc:
                check(depends_names(fields["Suggests"]) == {packages.doc},
                      f"{name} should suggest {packages.doc}: {fields['Suggests']!r}")
        elif name == packages.doc:
            # Pages and a help file need nothing installed to be read.
            wanted = ()
            section = "doc"
            check(not depends, f"{name} needs nothing, but depends on {depends}")
            check(fields["Architecture"] == "all",
                  f"{name} is for {fields['Architecture']}, not all architectures")
        elif name == packages.plugin:
            wanted = ("libqt6core6", packages.lib, "libc6", "libstdc++6")
            section = "devel"
            check(needs_lib in depends, f"{name} lacks {needs_lib}: {depends}")
        else:
            wanted = QT_LIBRARIES + (packages.lib, "fonts-liberation2", "libc6", "libstdc++6")
            section = "math"
            check(needs_lib in depends, f"{name} lacks {needs_lib}: {depends}")
            check("qt6-wayland" in depends_names(fields["Recommends"]),
                  f"Recommends lacks qt6-wayland: {fields['Recommends']}")
        for dep in wanted:
            check(dep in names, f"{name}: Depends lacks {dep}: {depends}")
        check(fields["Section"] == section, f"{name}: Section {fields['Section']}, not {section}")
    log("ok: every package names its Qt libraries and the packages it needs")

    # The library's own control files: shlibs, so that dpkg-shlibdeps gives
    # programs built against it their Depends, and the ldconfig trigger in
    # place of maintainer scripts.
    ctrl = os.path.join(args.work, "lib-control")
    run(["dpkg-deb", "--control", debs[packages.lib], ctrl])
    present = sorted(os.listdir(ctrl))
    check(present == ["control", "md5sums", "shlibs", "triggers"],
          f"{packages.lib}'s control files are {present}")
    with open(os.path.join(ctrl, "shlibs")) as f:
        shlibs = f.read().strip()
    check(shlibs == f"libfpchart {args.soversion} {packages.lib} (>= {args.version})",
          f"{packages.lib}'s shlibs says {shlibs!r}")
    with open(os.path.join(ctrl, "triggers")) as f:
        triggers = f.read().strip()
    check(triggers == "activate-noawait ldconfig", f"{packages.lib}'s triggers say {triggers!r}")
    log(f"ok: {packages.lib} has shlibs \"{shlibs}\" and activates the ldconfig trigger")


def contents(debs, args, packages):
    for name, deb in debs.items():
        files = {}
        for line in run(["dpkg-deb", "--contents", deb]).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            check(owner == "root/root", f"{name}: {path} is owned by {owner}")
            if not mode.startswith("d"):
                path = re.sub(r"FpChartTargets-[a-z]+\.cmake$", "FpChartTargets-<config>.cmake",
                              path)
                files[path] = mode
        expected = packages.files(name)
        check(set(files) == expected,
              f"files in {name}: missing {sorted(expected - set(files))}, "
              f"unexpected {sorted(set(files) - expected)}")
        for path, mode in files.items():
            if path.startswith("./usr/bin/") or path.endswith(".so") and "->" not in path:
                wanted = "-rwxr-xr-x" if path.startswith("./usr/bin/") else "-rw-r--r--"
                check(mode == wanted, f"{name}: {path} has mode {mode}")
            elif name == packages.doc:
                check(mode == "-rw-r--r--", f"{name}: {path} has mode {mode}")
        log(f"ok: {name} holds exactly the {len(files)} expected files")


def lint(debs, work):
    done = subprocess.run(["lintian", "--tag-display-limit", "0", "--display-info"]
                          + list(debs.values()),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True)
    report = (done.stdout + done.stderr).strip()
    with open(os.path.join(work, "lintian.txt"), "w") as f:
        f.write(report + "\n")
    log("lintian:\n" + (report or "(nothing)"))
    check(done.returncode in (0, 1) and "internal error" not in report.lower(),
          f"lintian did not run through (exit {done.returncode})")
    bad = [line for line in report.splitlines() if line.startswith(("E:", "W:"))]
    check(not bad, f"lintian reports {len(bad)} error(s) or warning(s)")
    log(f"ok: lintian reports neither errors nor warnings on the {len(debs)} packages")


def unpack(debs, names, work, label):
    root = tempfile.mkdtemp(prefix=f"fp-{label}-", dir=work)
    for name in names:
        run(["dpkg-deb", "-x", debs[name], root])
    return root


def builds_example(debs, args, packages):
    """The minimal example against the unpacked library and -dev packages."""
    root = unpack(debs, (packages.lib, packages.dev), args.work, "dev")
    with open(os.path.join(root, "usr", args.libdir, "pkgconfig", "fpchart.pc")) as f:
        pc = f.read()
    check("prefix=/usr\n" in pc and f"libdir=${{prefix}}/{args.libdir}\n" in pc,
          f"fpchart.pc does not point into /usr:\n{pc}")
    source = os.path.join(args.work, "minimal")
    shutil.copytree(args.example, source)
    build = os.path.join(source, "build")
    env = {k: v for k, v in os.environ.items() if k not in ("CMAKE_PREFIX_PATH",)}
    env["QT_QPA_PLATFORM"] = "offscreen"
    run([args.cmake, "-S", source, "-B", build, "-G", "Ninja",
         f"-DCMAKE_PREFIX_PATH={root}/usr"], env=env)
    run([args.cmake, "--build", build], env=env)
    exe = os.path.join(build, "fpchart-minimal")
    lib = next(l for l in run(["ldd", exe], env=env).splitlines() if "libfpchart" in l)
    check(root in lib, f"the example does not load the unpacked library: {lib.strip()}")
    log(run([exe, "--self-test"], env=env).strip())
    log("ok: the minimal example builds against the unpacked -dev package and draws its line")
    shutil.rmtree(root, ignore_errors=True)


def icon_sizes_of(session, window):
    out = session.run(["xprop", "-id", str(window), "_NET_WM_ICON"], check=False)
    return {(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out)}


def starts(debs, args, packages):
    root = unpack(debs, (packages.lib, packages.app), args.work, "app")
    program = os.path.join(root, "usr", "bin", "function-plots")
    artifacts = os.path.join(args.work, "artifacts")
    libdir = os.path.join(root, "usr", args.libdir)
    lib = next(l for l in run(["ldd", program], env=dict(os.environ, LD_LIBRARY_PATH=libdir))
               .splitlines() if "libfpchart" in l)
    check(libdir in lib, f"the program does not load the unpacked library: {lib.strip()}")
    with xh.XSession(artifacts) as session:
        proc = xh.launch([program], session.env(LD_LIBRARY_PATH=libdir),
                         os.path.join(artifacts, "program.log"))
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
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--soversion", required=True)
    parser.add_argument("--libdir", required=True)
    parser.add_argument("--designer-dir", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--icon-sizes", type=int, nargs="+", required=True)
    parser.add_argument("--headers", nargs="+", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--docs-html", help="the HTML the build made, when it made the docs")
    parser.add_argument("--docs-dir", help="where the docs are installed, below the prefix")
    args = parser.parse_args()
    xh.exit_on_signals()
    packages = Packages(args)
    try:
        debs = build(args, packages)
        control(debs, args, packages)
        contents(debs, args, packages)
        lint(debs, args.work)
        builds_example(debs, args, packages)
        starts(debs, args, packages)
    except (Failure, xh.HarnessError) as e:
        log(f"FAILED: {e}")
        return 1
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
