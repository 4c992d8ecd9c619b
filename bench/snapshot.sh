#!/usr/bin/env bash
# Snapshot speed against the bare minimum and against ls, on freshly made directories.
#   bench/snapshot.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: N (default 100000), REPS (default 5) runs per round, ROUNDS (default 3),
# SCALING=0 skips the 10,000 / 1,000,000
# file runs and the comparison benchmark.
# The last line is: ratio_vs_limit=X ratio_vs_ls=Y   (TakeSnapshot / bare loop, / ls -l)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
n=${N:-100000}
reps=${REPS:-5}
rounds=${ROUNDS:-3}
scaling=${SCALING:-1}

[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2

if ! out=$(cmake --build "$build" --target snapshot_bench compare_bench -j4 2>&1); then
    echo "$out" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/bare_loop" "$here/bare_loop.c"

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

# Best wall time of REPS runs of ls (a fresh process each time, as a user would run it).
time_ls() {
    local best="" s e t
    for _ in $(seq "$reps"); do
        s=$(date +%s%N)
        ls -l --time-style='+%y/%m/%d %H:%M:%S' "$1" >/dev/null
        e=$(date +%s%N)
        t=$(awk -v a="$s" -v b="$e" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}

# make_dir COUNT -> directory of COUNT files, and a drive table with B: on it
make_dir() {
    local dir="$work/d$1"
    python3 "$here/make_files.py" "$dir" "$1"
    printf '[Drives]\nB=fixed %s\n' "$dir" >"$work/drives$1.ini"
    echo "$dir"
}

snapshot_time() {
    TOLMI_DRIVES="$work/drives$1.ini" "$build/bench/snapshot_bench" 'b:\*.*' "$reps" | field best_seconds
}

per_file_us() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.3f", t / n * 1e6 }'; }

if [ "$scaling" != 0 ]; then
    for count in 10000 1000000; do
        make_dir "$count" >/dev/null
        t=$(snapshot_time "$count")
        echo "snapshot n=$count seconds=$t per_file_us=$(per_file_us "$t" "$count")"
        [ "$count" = 1000000 ] && t1m=$t
        [ "$count" = 10000 ] && t10k=$t
        rm -rf "$work/d$count"
    done
    echo "per_file_ratio_1m_vs_10k=$(awk -v a="$t1m" -v b="$t10k" 'BEGIN { printf "%.3f", (a / 1000000) / (b / 10000) }') (goal <= 1.5)"
    c=$("$build/bench/compare_bench" 1000000 "$reps" | field compare_seconds)
    echo "compare n=1000000 changes=1% seconds=$c vs_snapshot=$(awk -v a="$c" -v b="$t1m" 'BEGIN { printf "%.3f", a / b }') (goal < 0.1)"
fi

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# Rounds alternate the two programs, so that a slow spell of the machine does not fall on
# one side only; each side keeps its best.
dir=$(make_dir "$n")
snap="" bare="" lsl=""
for _ in $(seq "$rounds"); do
    snap=$(min "$snap" "$(snapshot_time "$n")")
    bare=$(min "$bare" "$("$work/bare_loop" "$dir" "$reps" | field best_seconds)")
    lsl=$(min "$lsl" "$(time_ls "$dir")")
done
echo "n=$n snapshot=$snap bare_loop=$bare ls=$lsl"
awk -v s="$snap" -v b="$bare" -v l="$lsl" \
    'BEGIN { printf "ratio_vs_limit=%.3f ratio_vs_ls=%.3f\n", s / b, s / l }'
