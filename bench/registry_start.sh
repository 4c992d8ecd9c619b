#!/usr/bin/env bash
# What the registry's copies (レジストリも監視) add to a start on the default pattern: whole
# processes (bench/registry_start_bench.cpp) paired round by round by bench/pair.py, each
# starting one run in a prefix laid out as a fresh Wine prefix is (win.ini and system.ini in
# C:\windows, and its three registry files, recorded from one: system.reg 1.7 MB). The goal:
# the ratio with/without stays at or below 1.10.
#   bench/registry_start.sh [BUILD_DIR]   (default: build; a Release build gives the real figures)
# Environment: RUNS (default 21) rounds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${RUNS:-21}
[ -d "$build" ] || { echo "no build directory: $build" >&2; exit 2; }
build=$(cd "$build" && pwd)
cmake --build "$build" --target registry_start_bench -j4 >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-regstart-XXXXXX")
trap 'rm -rf "$work"' EXIT
data="$here/../tests/data/wine-registry"
p="$work/prefix"
mkdir -p "$p/dosdevices" "$p/drive_c/windows"
ln -s ../drive_c "$p/dosdevices/c:"
printf '[fonts]\r\n[extensions]\r\n[mci extensions]\r\n[files]\r\n[Mail]\r\nMAPI=1\r\n' >"$p/drive_c/windows/win.ini"
printf '[mci]\r\n[drivers32]\r\n' >"$p/drive_c/windows/system.ini"
xz -dc "$data/system.reg-update.before.xz" >"$p/system.reg"
xz -dc "$data/user.reg-update.before.xz" >"$p/user.reg"
xz -dc "$data/user.reg-regadd.before.xz" >"$p/userdef.reg"
mkdir -p "$work/with" "$work/without"
echo "cores=$(nproc) filesystem=$(df -T "$work" | awk 'NR == 2 { print $2 " on " $7 }')"
python3 "$here/pair.py" --runs "$runs" --warmup 2 --keep with,without --fields start_ms \
    --field-ratio with/without:start_ms \
    with="$build/bench/registry_start_bench $p $work/with 1" \
    without="$build/bench/registry_start_bench $p $work/without 0"
