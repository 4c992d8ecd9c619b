#!/usr/bin/env bash
# A monitoring start through the main window against the bare snapshot and listing.
#   bench/window.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: N (default 100000), REPS (default 5).
# The last line is: files=N bare=S window=S ratio=X   (goal: ratio at most 2.0)
set -euo pipefail

build=${1:-build}
[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || [ "$type" = RelWithDebInfo ] ||
    echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2

cmake --build "$build" --target window_bench -j4 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/window_bench" "${N:-100000}" "${REPS:-5}"
