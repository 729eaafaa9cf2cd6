#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# Prints line and branch coverage of plots/, chart/ and window/ from one run
# of the whole test suite, built with gcov instrumentation (the coverage
# preset). A report for reading, not a gate: it passes whatever the figures.
# Per-file tables go to build/coverage/coverage-{lines,branches}.txt, and an
# HTML report with the unexecuted lines marked to build/coverage/html/.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
build=build/coverage

command -v gcovr >/dev/null || { echo "coverage: gcovr is missing (scripts/install-deps.sh test)" >&2; exit 1; }

cmake --preset coverage
cmake --build --preset coverage -j "$jobs"

# Counts from earlier runs would add up.
find "$build" -name '*.gcda' -delete

status=0
ctest --preset coverage -j "$jobs" || status=$?

# Exception edges the compiler adds to every call, and branches it proves
# unreachable, are not decisions in our code.
gcovr_args=(--root . --object-directory "$build"
            --filter 'plots/' --filter 'chart/' --filter 'window/'
            --exclude-throw-branches --exclude-unreachable-branches
            -j "$jobs")
gcovr "${gcovr_args[@]}" --json "$build/coverage.json"
from_json=(--root . --add-tracefile "$build/coverage.json")
gcovr "${from_json[@]}" --txt "$build/coverage-lines.txt"
gcovr "${from_json[@]}" --branches --txt "$build/coverage-branches.txt"
mkdir -p "$build/html"
gcovr "${from_json[@]}" --html-details "$build/html/index.html"

echo
echo "== Line coverage per file"
cat "$build/coverage-lines.txt"
echo
echo "== Branch coverage per file"
cat "$build/coverage-branches.txt"
echo
gcovr "${from_json[@]}" --print-summary --txt /dev/null

if [ "$status" -ne 0 ]; then
    echo "coverage: the suite failed (ctest exit $status); the figures count what ran" >&2
fi
exit "$status"
