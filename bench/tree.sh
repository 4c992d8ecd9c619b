#!/usr/bin/env bash
# Whole-tree walk against the fastest peers, as whole processes paired round by round
# (bench/pair.py), on a freshly made tree, and what pruning half of it saves.
#   bench/tree.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: FILES (default 1000000) files in DIRS (default 10000) directories, RUNS
# (default 5) paired rounds, TREE (a directory to walk instead of a made one, such as a
# Wine prefix or /usr; the pruning run is then left out).
#
# fd-find is given a time filter so that it reads every file's state, as the walk does;
# find prints every file's time. The last lines are the ratios TOLMI / fd, TOLMI / find
# and pruned / whole.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
files=${FILES:-1000000}
dirs=${DIRS:-10000}
runs=${RUNS:-5}

[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2
if ! out=$(cmake --build "$build" --target tree_bench -j4 2>&1); then
    echo "$out" >&2
    exit 1
fi
# A display or Qt library pulled into the walk would make a small tree's figures measure its
# loading instead of the walk.
if ldd "$build/bench/tree_bench" 2>/dev/null | grep -q 'libQt'; then
    echo "note: tree_bench loads Qt; a small tree's figures include its start" >&2
fi
fd=$(command -v fdfind || command -v fd || true)
[ -n "$fd" ] || { echo "fd-find is not installed (apt install fd-find)" >&2; exit 2; }

echo "cores=$(nproc)"
if [ -n "${TREE:-}" ]; then
    dir=$(cd "$TREE" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-tree-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    dir="$work/tree"
    python3 "$here/make_tree.py" "$dir" "$files" "$dirs"
    sync  # a tree just written would be timed against its own write-back
fi

python3 "$here/pair.py" --runs "$runs" --warmup 2 --keep tolmi --fields files,seconds \
    tolmi="$build/bench/tree_bench $dir/**" \
    fd="$fd -u -t f --changed-before 2100-01-01 . $dir" \
    find="find $dir -type f -printf '%T@ %p\n'"

if [ -z "${TREE:-}" ]; then
    python3 "$here/pair.py" --runs "$runs" --warmup 2 --keep pruned,whole --fields files \
        --ratio pruned/whole \
        whole="$build/bench/tree_bench $dir/**" \
        pruned="$build/bench/tree_bench $dir/**;!half/"
fi
