#!/usr/bin/env bash
# Runs every benchmark against one build directory (make bench builds a Release one).
#   bench/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-release}
echo "== main window: start and stop, press to painted, against the same work without the window"
bash "$here/window.sh" "$build"
echo "== snapshot and comparison"
bash "$here/snapshot.sh" "$build"
echo "== registry: a system.reg pair read, parsed and compared"
bash "$here/registry.sh" "$build"
echo "== run store: copies and the line diff"
bash "$here/store.sh" "$build"
echo "== tolmi-cli: run -- true on 10,000 files, against two bare snapshots"
bash "$here/cli.sh" "$build"
echo "== the apt hook: an apt-get install of a small package, with and without the hook"
bash "$here/apt_hook.sh" "$build"
