#!/usr/bin/env bash
# Snapshot speed against the bare minimum and against other programs that list a directory
# with times, on freshly made directories.
#   bench/snapshot.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: N (default 100000) files of the main comparison, RUNS (default 7) paired
# rounds, REPS (default 5) runs inside one process for the scaling figures, SCALING=0 skips
# the 10,000 / 1,000,000 file runs and the comparison benchmark.
#
# The main comparison times whole processes, one snapshot each (taken and freed), in
# rounds: the snapshot benchmark, the bare C loop of readdir + fstatat + localtime_r
# (bench/bare_loop.c), ls -l, find -printf and a Python os.scandir + stat loop, one after
# the other; the ratios are taken within each round and their median and minimum given.
# The last line is: ratio_vs_limit=X ratio_vs_ls=Y   (medians: snapshot / bare loop, / ls -l)
# With STAT_LOOP=1 (and SCALING=0 for it alone) the snapshot is paired instead with the
# one-thread loop of readdir + fstatat without any time formatting (bench/stat_loop.c), at
# 10,000 and N files: lines "stat_loop n=COUNT ..." with ratio snapshot/stat_loop; beside
# them, in the same rounds, the start and end of a C++ process that does nothing
# (bench/cxx_floor.cpp) and of a C one (/bin/true), the floors under the two.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
n=${N:-100000}
runs=${RUNS:-7}
reps=${REPS:-5}
scaling=${SCALING:-1}

[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2

if ! out=$(cmake --build "$build" --target snapshot_bench compare_bench cxx_floor -j4 2>&1); then
    echo "$out" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/bare_loop" "$here/bare_loop.c"
cc -O2 -o "$work/stat_loop" "$here/stat_loop.c"
echo "cores=$(nproc) filesystem=$(df -T "$work" | awk 'NR == 2 { print $2 " on " $7 }')"

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

# make_dir COUNT -> directory of COUNT files, and a drive table with B: on it
make_dir() {
    local dir="$work/d$1"
    python3 "$here/make_files.py" "$dir" "$1"
    printf '[Drives]\nB=fixed %s\n' "$dir" >"$work/drives$1.ini"
    echo "$dir"
}

snapshot_bench() {
    TOLMI_DRIVES="$work/drives$1.ini" "$build/bench/snapshot_bench" 'b:\*.*' "$2"
}

per_file_us() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.3f", t / n * 1e6 }'; }

if [ "$scaling" != 0 ]; then
    # Inside one process, the median of REPS snapshots; the peak memory of a process that
    # takes one.
    for count in 10000 1000000; do
        make_dir "$count" >/dev/null
        t=$(snapshot_bench "$count" "$reps" | field median_seconds)
        echo "snapshot n=$count median_seconds=$t per_file_us=$(per_file_us "$t" "$count")"
        if [ "$count" = 1000000 ]; then
            t1m=$t
            kb=$(snapshot_bench "$count" 1 | field peak_kb)
            echo "memory n=$count snapshot_peak_mb=$((kb / 1024))" \
                "bytes_per_file=$((kb * 1024 / count)) (name: 15 bytes; goal <= 64 + name)"
        fi
        [ "$count" = 10000 ] && t10k=$t
        rm -rf "$work/d$count"
    done
    echo "per_file_ratio_1m_vs_10k=$(awk -v a="$t1m" -v b="$t10k" 'BEGIN { printf "%.3f", (a / 1000000) / (b / 10000) }') (goal <= 1.3)"
    c=$("$build/bench/compare_bench" 1000000 "$reps" | field compare_seconds)
    echo "compare n=1000000 changes=1% seconds=$c vs_snapshot=$(awk -v a="$c" -v b="$t1m" 'BEGIN { printf "%.3f", a / b }') (goal < 0.1)"
fi

if [ "${STAT_LOOP:-0}" != 0 ]; then
    for count in 10000 "$n"; do
        sdir=$(make_dir "$count")
        echo "stat_loop n=$count, whole processes, $runs paired rounds:"
        TOLMI_DRIVES="$work/drives$count.ini" python3 "$here/pair.py" --runs "$runs" \
            "snapshot=$build/bench/snapshot_bench 'b:\\*.*' 1" \
            "stat_loop=$work/stat_loop $sdir 1" \
            "cxx_floor=$build/bench/cxx_floor" "c_floor=/bin/true"
        rm -rf "$sdir"
    done
    exit 0
fi

dir=$(make_dir "$n")
export TOLMI_DRIVES="$work/drives$n.ini"
result=$(python3 "$here/pair.py" --runs "$runs" \
    "snapshot=$build/bench/snapshot_bench 'b:\\*.*' 1" \
    "bare_loop=$work/bare_loop $dir 1" \
    "ls=ls -l '--time-style=+%y/%m/%d %H:%M:%S' $dir" \
    "find=find $dir -mindepth 1 -maxdepth 1 -type f -printf '%f\\t%Ty/%Tm/%Td %TH:%TM:%TS\\n'" \
    "python=python3 $here/scandir_stat.py $dir")
echo "n=$n, whole processes, one snapshot each, $runs paired rounds:"
echo "$result"
ratio() { echo "$result" | sed -n "s|^ratio snapshot/$1 median=\([0-9.]*\).*|\1|p"; }
echo "ratio_vs_limit=$(ratio bare_loop) ratio_vs_ls=$(ratio ls)"
