#!/usr/bin/env bash
# The history of runs against a snapshot, on freshly made directories.
#   bench/history.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: N (default 100000) rows of each compared run and files of the snapshot,
# RUNS (default 7) paired rounds, INDEX_RUNS (50) and INDEX_ROWS (10000) for the index.
#
# Whole processes, paired round by round (bench/pair.py): one snapshot of N files
# (snapshot_bench), one comparison of two kept runs of N rows each (history_bench compare:
# both runs read from the history, then compared, as the command line does it), the command
# line's own `tolmi-cli compare 1 2`, which also writes the comparison as text (to /dev/null),
# with the snapshot's own drive table (its B: a root of N files), and the comparison window
# opened on the two runs offscreen (history_window_bench compare: from the command to its
# list painted); the ratios comparison/snapshot and cli/snapshot, and comparison/snapshot and
# window/snapshot again for the times each program measures inside itself. Then the index of
# INDEX_RUNS runs of INDEX_ROWS rows each, read without any run's rows. It prints the file
# system the runs lie on.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
n=${N:-100000}
runs=${RUNS:-7}
index_runs=${INDEX_RUNS:-50}
index_rows=${INDEX_ROWS:-10000}

[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2
if ! out=$(cmake --build "$build" --target snapshot_bench history_bench history_window_bench tolmi-cli -j4 2>&1); then
    echo "$out" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "cores=$(nproc)"
echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 " on " $1 }')"

python3 "$here/make_files.py" "$work/d" "$n"
printf '[Drives]\nB=fixed %s\n' "$work/d" >"$work/drives.ini"
# Two runs of N rows each: history_bench leaves a tenth of the names to each run alone.
"$build/bench/history_bench" make "$work/h" 2 $((n * 10 / 9 + 1))

echo "n=$n, whole processes, $runs paired rounds:"
TOLMI_DRIVES="$work/drives.ini" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    python3 "$here/pair.py" --runs "$runs" --keep snapshot,compare,window \
    --fields median_seconds,open_seconds,whole_open_seconds \
    --ratio compare/snapshot --ratio cli/snapshot \
    --field-ratio compare/snapshot:median_seconds --field-ratio window/snapshot:median_seconds \
    "snapshot=$build/bench/snapshot_bench 'b:\\*.*' 1" \
    "compare=$build/bench/history_bench compare $work/h 1 2" \
    "cli=$build/cli/tolmi-cli --store $work/h compare 1 2" \
    "window=$build/bench/history_window_bench compare $work/h 1 2 1"

"$build/bench/history_bench" make "$work/i" "$index_runs" "$index_rows"
echo "index of $index_runs runs of $index_rows rows: $("$build/bench/history_bench" index "$work/i" 5)"
