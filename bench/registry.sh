#!/usr/bin/env bash
# The registry view's cost on a real pair: system.reg of a fresh prefix before and after
# `wineboot -u` (about 1.7 MB, some 1,860 changed lines), read, parsed and compared.
#   bench/registry.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$here/../tests/data/wine-registry"
xz -dc "$data/system.reg-update.before.xz" > "$work/before.reg"
xz -dc "$data/system.reg-update.after.xz" > "$work/after.reg"

"$build/bench/registry_bench" "$work/before.reg" "$work/after.reg" 1
python3 "$here/pair.py" --runs 11 registry="$build/bench/registry_bench $work/before.reg $work/after.reg" \
    cat="cat $work/before.reg $work/after.reg"
