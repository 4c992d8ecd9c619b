#!/usr/bin/env bash
# The history window opened on RUNS (default 50) kept runs of ROWS (default 10000) rows each:
# the time from the command to the window painted with every run listed (the goal: 0.3 s).
#   bench/history_window.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
set -euo pipefail

build=${1:-build}
runs=${RUNS:-50}
rows=${ROWS:-10000}
[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2
cmake --build "$build" --target history_bench history_window_bench -j4 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/history_bench" make "$work/program" "$runs" "$rows" >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/history_window_bench" "$work/program" 5
