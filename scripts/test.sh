#!/usr/bin/env bash
# Builds and runs the whole test suite from nothing: installs what is
# missing, then runs the suite in the normal build (warnings as errors), a
# bounded fuzz run of the chart component, and the suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer with leak detection.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc)

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

if [ -f scripts/fuzz.sh ]; then
    bash scripts/fuzz.sh
fi

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
