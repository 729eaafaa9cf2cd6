#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# Installs the Debian 12 packages that function-plots needs, skipping those
# already present. Groups: build (compile and run, and the unit tests of the
# preset "unit"), package (build the Debian package), test (the whole test
# suite, including the real-window test under Xvfb, the checks of the package
# and the licence checks), bench (benchmarks and their reference
# implementations). With no group given, build is assumed.
set -euo pipefail

build_pkgs=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools
            qt6-qpa-plugins libgl-dev fonts-liberation2 fonts-dejavu-core
            qt6-svg-dev qt6-l10n-tools qt6-translations-l10n)
# The packages: dpkg-shlibdeps and file for CPack, Qt's Designer
# development files for the Designer plugin's package, and Doxygen and Qt's
# qhelpgenerator for the chart library's reference documentation.
package_pkgs=(dpkg-dev file qt6-tools-dev doxygen qt6-documentation-tools)
x_pkgs=(python3 xvfb openbox xdotool x11-utils qt6-gtk-platformtheme)
# The Designer plugin and its tests: Qt's Designer headers (whose CMake files
# need the OpenGL ones) and Designer itself for the real-window check.
designer_pkgs=(qt6-tools-dev libqt6opengl6-dev designer-qt6)
test_pkgs=(pkgconf libmpfr-dev libgmp-dev clang libclang-rt-14-dev poppler-utils
           lintian desktop-file-utils appstream man-db "${package_pkgs[@]}" "${x_pkgs[@]}"
           libboost-dev g++-aarch64-linux-gnu qemu-user-static gcovr
           "${designer_pkgs[@]}")
# Wayland run of the real-window test; font sets of the font fallback test.
test_pkgs+=(qt6-wayland weston fonts-urw-base35 fontconfig)
# Third-party readers of the files the charts save: qpdf checks the PDFs'
# structure, rsvg-convert draws the SVGs as other programs would.
test_pkgs+=(qpdf librsvg2-bin)
# The licence checks: reuse (which asks git for the tree's files) and
# Debian's reader of copyright files.
test_pkgs+=(reuse git python3-debian)
# The check of the chart library's ABI against the one recorded, and make
# for the examples' Makefiles, built against the installed library.
test_pkgs+=(abigail-tools make)
# A private session bus for each real-window test, the accessibility bus it
# activates, and dbus-launch for the start without any bus.
test_pkgs+=(dbus-daemon at-spi2-core dbus-x11)
# The chart's mapping built with clang and libc++ as well.
test_pkgs+=(libc++-dev libc++abi-dev)
# Where long double is not the x87 format the sample sets need Boost's
# header-only multiprecision floats.
case "$(dpkg --print-architecture)" in
    amd64|i386) ;;
    *) build_pkgs+=(libboost-dev) ;;
esac
bench_pkgs=(libbenchmark-dev libqcustomplot-dev "${x_pkgs[@]}")

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build)

wanted=()
for g in "${groups[@]}"; do
    case "$g" in
        build) wanted+=("${build_pkgs[@]}") ;;
        package) wanted+=("${build_pkgs[@]}" "${package_pkgs[@]}") ;;
        test) wanted+=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
        bench) wanted+=("${build_pkgs[@]}" "${bench_pkgs[@]}") ;;
        *) echo "install-deps: unknown group '$g' (build, package, test, bench)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
# Drop duplicates while keeping order.
if [ ${#missing[@]} -gt 0 ]; then
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
fi

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present (${groups[*]})"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
