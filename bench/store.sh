#!/usr/bin/env bash
# The run store's memory and time: a compressed copy of a file of 16 MiB to 1 GiB (its
# extra peak memory must stay a few MiB), keeping 1,000 copies, and the line diff.
#   bench/store.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
set -euo pipefail
build=${1:-build}
[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
cmake --build "$build" --target store_bench -j4 >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/store_bench" "$work"
