#!/usr/bin/env bash
# The window's start and stop with the run store against the same without it, as whole
# processes paired round by round (bench/pair.py): each process presses the real button
# once to start and once to stop (bench/window_bench.cpp) and prints the times of its
# presses; the ratios are taken within each round. Modes: store (the first copy of the
# program at the default settings), nocopies (変更内容を保存 off) and window (a later copy,
# no store).
#   bench/window_pair.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: N (default 100000) files, RUNS (default 9) rounds, DIRTY=MB (default 0):
# before each window process another program writes that many megabytes without waiting
# for the disk (dd), as a just-downloaded installer leaves them, so that a start that waited
# for other programs' data would show it. The program directory is a temporary one under
# TMPDIR, one for each mode, kept from round to round so that each start replaces the run
# of the round before: the file system it lies on is printed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
n=${N:-100000}
runs=${RUNS:-9}
dirty=${DIRTY:-0}
[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
cmake --build "$build" --target window_bench -j4 >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-pair-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "cores=$(nproc) filesystem=$(df -T "$work" | awk 'NR == 2 { print $2 " on " $7 }') dirty_mb=$dirty"
python3 "$here/make_files.py" "$work/d" "$n"
sync

commands=()
for mode in store nocopies window; do
    if [ "$dirty" != 0 ]; then
        commands+=("dd_$mode=dd if=/dev/zero of=$work/dirty bs=1M count=$dirty status=none")
    fi
    mkdir -p "$work/program-$mode"
    commands+=("$mode=env WINDOW_BENCH_ROOT=$work/program-$mode $build/bench/window_bench $work/d 1 $mode")
done
QT_QPA_PLATFORM=offscreen python3 "$here/pair.py" --runs "$runs" --keep store,nocopies,window \
    --fields start_median,stop_median,longest_unpainted --against window \
    --field-ratio store/window:start_median --field-ratio nocopies/window:start_median \
    --field-ratio store/window:stop_median --field-ratio nocopies/window:stop_median \
    "${commands[@]}"
