#!/usr/bin/env bash
# What tolmi-cli's run-and-watch step costs beyond its two snapshots: `tolmi-cli run -- true`
# on N (default 10,000) files mapped through TOLMI_DRIVES, against one process that takes two
# bare snapshots of the same pattern (snapshot_bench), whole processes, paired round by
# round. The run has a store of its own, so the start keeps its manifest and copies and
# the stop its report, as every run does.
#   bench/cli.sh [BUILD_DIR] [ROUNDS]
# Environment: N files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build-release}" && pwd)
rounds=${2:-20}
n=${N:-10000}
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ "$type" = Release ] || echo "note: $build is a '${type:-unset}' build; figures are for Release" >&2
if ! out=$(cmake --build "$build" --target tolmi-cli snapshot_bench -j4 2>&1); then
    echo "$out" >&2
    exit 1
fi

t=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-bench-XXXXXX")
trap 'rm -rf "$t"' EXIT
# The files in a directory of drive B:, not in its root: the start-up probe of each drive's
# root (for its boot files) would otherwise read all of them, which no real drive asks for.
python3 "$here/make_files.py" "$t/b/files" "$n"
printf '[Drives]\nB=fixed %s\n' "$t/b" > "$t/drives.ini"
mkdir -p "$t/store" "$t/home"
# Each command as its own process, with the drive table and a home of the bench's own.
cat > "$t/cli.sh" <<RUN
#!/bin/sh
exec env TOLMI_DRIVES="$t/drives.ini" HOME="$t/home" XDG_DATA_HOME="$t/home" WINEPREFIX="$t/none" \
    "$build/cli/tolmi-cli" --store "$t/store" run -p 'b:\\files\\*.*' -- true
RUN
cat > "$t/bare.sh" <<RUN
#!/bin/sh
exec env TOLMI_DRIVES="$t/drives.ini" "$build/bench/snapshot_bench" 'b:\\files\\*.*' 2
RUN
chmod +x "$t/cli.sh" "$t/bare.sh"
echo "files=$n"
echo "goal: ratio cli/two_snapshots <= 1.2 (wall medians, round by round)"
python3 "$here/pair.py" --runs "$rounds" --warmup 2 cli="$t/cli.sh" two_snapshots="$t/bare.sh"
