#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# Builds the chart fuzzer (clang, AddressSanitizer + UndefinedBehaviorSanitizer,
# libFuzzer coverage in the chart library) in its own build directory and runs
# it for a bounded time from the seed corpus. Any crash, sanitizer report,
# leak, timeout or failed invariant fails the script; the input that caused
# it is left in the build directory's artifacts/ folder.
#
# Environment: FUZZ_SECONDS (default 60), FUZZ_JOBS (compile jobs, default
# nproc). The build is the preset "fuzz", in build/fuzz.
#
# To replay a finding: build/fuzz/fuzz/chart_fuzzer <artifact file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
jobs=${FUZZ_JOBS:-$(nproc)}

# The preset keeps assertions on (Debug) at -O1, fast enough for fuzzing.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

# New inputs go to a scratch corpus; the committed seeds stay as they are.
work="$build/fuzz/corpus"
artifacts="$build/fuzz/artifacts"
log="$build/fuzz/fuzz.log"
mkdir -p "$work" "$artifacts"
rm -f "$artifacts"/*

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -f fuzz/lsan.supp ]; then
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
fi

echo "fuzz: running chart_fuzzer for ${seconds}s"
status=0
"$build/fuzz/chart_fuzzer" "$work" fuzz/corpus \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=1024 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?

# The last status line holds the coverage reached; the final stats hold the
# number of executions and their rate.
grep -E '^#[0-9]+' "$log" | tail -n 1 || true
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
    "$log" || true

if [ "$status" -ne 0 ] || ls "$artifacts"/* >/dev/null 2>&1; then
    echo "fuzz: FAILED (exit $status); the fuzzer's report:" >&2
    grep -v -E '^#[0-9]+' "$log" | tail -n 80 >&2
    ls -l "$artifacts" >&2
    exit 1
fi
echo "fuzz: no findings"
