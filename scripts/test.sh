#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# Builds and runs the whole test suite from nothing: installs what is
# missing, then runs the workflow presets: the normal build with warnings as
# errors (which also builds and checks the Debian package), a bounded fuzz
# run of the chart component, and the suite again under AddressSanitizer +
# UndefinedBehaviorSanitizer with leak detection.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

# Workflow presets take no -j; ctest reads its parallelism from here, and
# Ninja uses every core unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

cmake --workflow --preset ci
bash scripts/fuzz.sh
cmake --workflow --preset sanitize
