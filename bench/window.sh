#!/usr/bin/env bash
# A monitoring run through the main window against the same work without it, at 100,000
# and 1,000,000 files: the start (press to painted list, against TakeSnapshot +
# KeepSnapshot with the listing) and the stop (press to painted report, against
# TakeSnapshot + CompareSnapshots), with 1 % of the files changed in between. The window
# runs as a user runs it: as the first copy of the program, with the run store in a
# temporary program directory at the default settings (mode store); with 変更内容を保存
# switched off, the store keeping the run alone (mode nocopies); and as a later copy of the
# program, without any store (mode window), which shows what the store itself costs.
#   bench/window.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: COUNTS (default "100000 1000000"), REPS (default 5) runs inside each process,
# MODES (default "store nocopies window").
# Prints per count the bare figures, then per mode: window n=N mode=M start=S
# start_ratio=X stop=S stop_ratio=X longest_unpainted=S peak_mb=M  (medians; goals: ratios
# at most 1.3 at 100,000 files, the window painted at least every half second), and at
# 1,000,000 files the memory line: the peak of a process taking one snapshot and of the
# window process holding the run in each mode, in MB and in bytes per file.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
counts=${COUNTS:-100000 1000000}
reps=${REPS:-5}
modes=${MODES:-store nocopies window}
[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || [ "$type" = RelWithDebInfo ] ||
    echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2

cmake --build "$build" --target window_bench snapshot_bench -j4 >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "cores=$(nproc)"

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for n in $counts; do
    dir="$work/d$n"
    python3 "$here/make_files.py" "$dir" "$n"
    # The files are on the disk before any run starts, as an installer's are.
    sync
    bare=$("$build/bench/window_bench" "$dir" "$reps" bare)
    b1=$(echo "$bare" | field start_median) b2=$(echo "$bare" | field stop_median)
    echo "bare n=$n start=$b1 stop=$b2"
    memory=""
    for mode in $modes; do
        shown=$(QT_QPA_PLATFORM=offscreen "$build/bench/window_bench" "$dir" "$reps" "$mode" 2>/dev/null)
        w1=$(echo "$shown" | field start_median) w2=$(echo "$shown" | field stop_median)
        kb=$(echo "$shown" | field peak_kb)
        echo "window n=$n mode=$mode start=$w1 start_ratio=$(ratio "$w1" "$b1")" \
            "stop=$w2 stop_ratio=$(ratio "$w2" "$b2")" \
            "longest_unpainted=$(echo "$shown" | field longest_unpainted) peak_mb=$((kb / 1024))"
        memory="$memory ${mode}_peak_mb=$((kb / 1024)) ${mode}_bytes_per_file=$((kb * 1024 / n))"
    done
    if [ "$n" = 1000000 ]; then
        printf '[Drives]\nB=fixed %s\n' "$dir" >"$work/drives.ini"
        skb=$(TOLMI_DRIVES="$work/drives.ini" "$build/bench/snapshot_bench" 'b:\*.*' 1 | field peak_kb)
        echo "memory n=$n snapshot_peak_mb=$((skb / 1024)) snapshot_bytes_per_file=$((skb * 1024 / n))" \
            "$memory" "(name: 15 bytes; goals: snapshot <= 64 + name, window <= 300 MB)"
    fi
    rm -rf "$dir"
done
