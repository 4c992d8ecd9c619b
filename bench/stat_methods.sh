#!/usr/bin/env bash
# The ways of reading a directory's modification times of bench/stat_methods.c, against
# the bare one-thread loop of bench/bare_loop.c, as whole processes in paired rounds.
#   bench/stat_methods.sh
# Environment: COUNTS (default "100000 1000000"), THREADS (default "1 2 4 8"), RUNS
# (default 5). The io_uring variant is built when liburing's header is installed.
# Prints, per count, the medians of every variant and its ratio to the bare loop.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
counts=${COUNTS:-100000 1000000}
threads=${THREADS:-1 2 4 8}
runs=${RUNS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/bare_loop" "$here/bare_loop.c"
methods="fstatat fstatat-inside fstatat-overlap statx"
if [ -f /usr/include/liburing.h ]; then
    cc -O2 -Wall -Wextra -Werror -pthread -DWITH_URING -o "$work/stat_methods" \
        "$here/stat_methods.c" -luring
    methods="$methods uring"
else
    echo "note: no liburing header; the io_uring variant is left out" >&2
    cc -O2 -Wall -Wextra -Werror -pthread -o "$work/stat_methods" "$here/stat_methods.c"
fi
echo "cores=$(nproc) zone=${TZ:-$(readlink /etc/localtime 2>/dev/null | sed 's|.*zoneinfo/||')}"

for n in $counts; do
    dir="$work/d$n"
    python3 "$here/make_files.py" "$dir" "$n"
    variants=("bare_loop=$work/bare_loop $dir 1")
    keep=""
    for m in $methods; do
        for t in $threads; do
            [ "$m" = fstatat-inside ] && [ "$t" = 1 ] && continue
            variants+=("$m-$t=$work/stat_methods $dir $m $t")
            keep="$keep,$m-$t"
        done
    done
    for t in $threads; do
        variants+=("fstatat-$t-hourcache=$work/stat_methods $dir fstatat $t hourcache")
        keep="$keep,fstatat-$t-hourcache"
    done
    echo "== n=$n"
    python3 "$here/pair.py" --runs "$runs" --keep "${keep#,}" --against bare_loop \
        --fields readdir_s,stat_s,format_s,total_s "${variants[@]}"
    rm -rf "$dir"
done
