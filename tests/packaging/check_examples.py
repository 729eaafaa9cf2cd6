#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Installs the chart library and its development files from a built tree
into an empty prefix, as a user would, and builds each example outside the
tree against that prefix alone: once as a CMake project with
find_package(FpChart CONFIG), once with its Makefile through pkg-config.
Each build runs offscreen with --self-test, which draws the chart and checks
its pixels, and must have loaded the library from the prefix.

Also checks what the install holds: the library, the public headers and no
private one, the CMake package and the pkg-config file.

Usage: check_examples.py --build DIR --examples DIR --work DIR --cmake CMAKE
                         --headers H... --examples-list E...
Exit codes: 0 passed, 1 failed.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def run(argv, env=None, cwd=None):
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          env=env, cwd=cwd)
    if done.returncode != 0:
        raise Failure(f"{' '.join(argv)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def install(args, prefix):
    shutil.rmtree(prefix, ignore_errors=True)
    for component in ("runtime", "development"):
        run([args.cmake, "--install", args.build, "--prefix", prefix, "--component", component])
    found = sorted(glob.glob(os.path.join(prefix, "lib*", "**", "libfpchart.so.*"),
                             recursive=True))
    if not found:
        raise Failure(f"no libfpchart.so.* under {prefix}")
    libdir = os.path.dirname(found[0])
    headers = sorted(os.listdir(os.path.join(prefix, "include", "fpchart")))
    expected = sorted(set(args.headers) | {"fpchart_export.h"})
    if headers != expected:
        raise Failure(f"installed headers {headers}, expected the public ones {expected}")
    for path in (os.path.join(libdir, "libfpchart.so"),
                 os.path.join(libdir, "cmake", "FpChart", "FpChartConfig.cmake"),
                 os.path.join(libdir, "cmake", "FpChart", "FpChartConfigVersion.cmake"),
                 os.path.join(libdir, "pkgconfig", "fpchart.pc")):
        if not os.path.exists(path):
            raise Failure(f"the install lacks {os.path.relpath(path, prefix)}")
    with open(os.path.join(libdir, "pkgconfig", "fpchart.pc")) as f:
        pc = f.read()
    if f"prefix={prefix}\n" not in pc:
        raise Failure(f"fpchart.pc does not name the prefix {prefix}:\n{pc}")
    log(f"ok: installed the library, {len(headers)} public headers and no private one, "
        f"the CMake package and fpchart.pc into {prefix}")
    return libdir


def loaded_from(program, env, libdir):
    """Checks that the program loads libfpchart from libdir."""
    out = run(["ldd", program], env=env)
    line = next((l for l in out.splitlines() if "libfpchart.so" in l), "")
    if os.path.realpath(libdir) not in line and libdir not in line:
        raise Failure(f"{program} does not load libfpchart from {libdir}: {line.strip()}")


def self_test(program, env):
    started = time.monotonic()
    out = run([program, "--self-test"], env=env)
    log(out.rstrip())
    return time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--headers", nargs="+", required=True)
    parser.add_argument("--examples-list", nargs="+", required=True)
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    prefix = os.path.join(work, "prefix")
    # Only the prefix and the system: no build tree of this project.
    env = {k: v for k, v in os.environ.items()
           if k not in ("CMAKE_PREFIX_PATH", "PKG_CONFIG_PATH", "LD_LIBRARY_PATH")}
    env["QT_QPA_PLATFORM"] = "offscreen"
    try:
        os.makedirs(work, exist_ok=True)
        libdir = install(args, prefix)
        for example in args.examples_list:
            program = f"fpchart-{example}"
            source = os.path.join(args.examples, example)

            # A copy of the folder alone, so nothing of the tree around it helps.
            cmake_src = os.path.join(work, f"{example}-cmake")
            shutil.rmtree(cmake_src, ignore_errors=True)
            shutil.copytree(source, cmake_src)
            build = os.path.join(cmake_src, "build")
            run([args.cmake, "-S", cmake_src, "-B", build, "-G", "Ninja",
                 "-DCMAKE_BUILD_TYPE=Release", f"-DCMAKE_PREFIX_PATH={prefix}"], env=env)
            run([args.cmake, "--build", build], env=env)
            exe = os.path.join(build, program)
            loaded_from(exe, env, libdir)
            took = self_test(exe, env)
            log(f"ok: {example} built with find_package(FpChart CONFIG) runs against the "
                f"prefix and passes its self-test ({took:.1f} s)")

            make_src = os.path.join(work, f"{example}-make")
            shutil.rmtree(make_src, ignore_errors=True)
            shutil.copytree(source, make_src, ignore=shutil.ignore_patterns("CMakeLists.txt"))
            make_env = dict(env, PKG_CONFIG_PATH=os.path.join(libdir, "pkgconfig"))
            run(["make", "-C", make_src], env=make_env)
            exe = os.path.join(make_src, program)
            run_env = dict(env, LD_LIBRARY_PATH=libdir)
            loaded_from(exe, run_env, libdir)
            took = self_test(exe, run_env)
            log(f"ok: {example} built with pkg-config runs against the prefix and passes its "
                f"self-test ({took:.1f} s)")
    except Failure as e:
        log(f"FAILED: {e}")
        return 1
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
