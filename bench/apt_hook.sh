#!/usr/bin/env bash
# What the apt hook adds to an installation: apt-get installs (and first purges) one small
# local package into a root of its own, with and without the hook's lines, paired round by
# round. The hook runs the tolmi-cli found along PATH on the default field /etc/**/*; the
# machine's own dpkg database and apt state are not touched.
#   bench/apt_hook.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build-release}" && pwd)
rounds=${2:-20}
hook="$build/hook/tolmi-apt-hook"
if [ "$(id -u)" -ne 0 ]; then echo "apt_hook: needs root (apt-get install); not measured"; exit 0; fi
if ! command -v tolmi-cli >/dev/null; then echo "apt_hook: no tolmi-cli on PATH; not measured"; exit 0; fi
[ -x "$hook" ] || { echo "apt_hook: $hook is not built"; exit 1; }

t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/pkg/DEBIAN" "$t/pkg/usr/share/tolmi-bench" "$t/root/var/lib/dpkg/"{info,updates,triggers} \
         "$t/state/lists/partial" "$t/cache/archives/partial" "$t/log" "$t/empty" "$t/with" "$t/without"
touch "$t/root/var/lib/dpkg/status" "$t/root/var/lib/dpkg/available"
printf 'Package: tolmi-bench\nVersion: 1.0\nArchitecture: all\nMaintainer: TOLMI developers <developers@tolmi.org>\nDescription: bench\n' \
    > "$t/pkg/DEBIAN/control"
echo hello > "$t/pkg/usr/share/tolmi-bench/hello"
dpkg-deb --root-owner-group --build "$t/pkg" "$t/tolmi-bench.deb" >/dev/null
# The hook's lines as installed, naming this build's hook and a store of the bench's own:
# "with" on the default field and no configuration; "with_nolinks" with the two directories
# of /etc that hold links to files elsewhere (alternatives, the certificates) excluded, for
# what reading through those links costs.
mkdir -p "$t/with_nolinks"
: > "$t/hook-with.conf"
printf '[Hook]\nField1=/etc/**/*\nField2=!/etc/alternatives/\nField3=!/etc/ssl/certs/\n' > "$t/hook-with_nolinks.conf"
for variant in with with_nolinks; do
    places="--store $t/store-$variant --conf $t/hook-$variant.conf"
    sed -e "s| before| $places before|; s| after| $places after|; s| packages| $places packages|" \
        -e "s|/usr/sbin/tolmi-apt-hook|$hook|g" "$build/hook/80tolmi" > "$t/$variant/80tolmi"
done
for variant in with with_nolinks without; do
    cat > "$t/$variant.conf" <<CONF
Dir::Etc::parts "$t/$variant";
Dir::Etc::main "/dev/null";
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$t/empty";
Dir::Etc::preferencesparts "$t/empty";
Dir::State "$t/state";
Dir::State::status "$t/root/var/lib/dpkg/status";
Dir::Cache "$t/cache";
Dir::Log "$t/log";
DPkg::Options { "--root=$t/root"; "--log=$t/log/dpkg.log"; };
APT::Sandbox::User "root";
CONF
    cat > "$t/$variant.sh" <<RUN
#!/bin/sh
dpkg --root="$t/root" --purge tolmi-bench >/dev/null 2>&1
APT_CONFIG="$t/$variant.conf" DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$t/tolmi-bench.deb" >/dev/null
RUN
    chmod +x "$t/$variant.sh"
done
echo "cores=$(nproc) etc_links_to_files=$(find /etc -type l -xtype f 2>/dev/null | wc -l)"
echo "goal: with - without <= 0.1 s (wall medians)"
python3 "$here/pair.py" --runs "$rounds" --warmup 2 --against without \
    with="$t/with.sh" with_nolinks="$t/with_nolinks.sh" without="$t/without.sh"
