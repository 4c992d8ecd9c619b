#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# touching apt only when something is missing.
set -euo pipefail
# qt6-svg-dev draws the scalable icon; desktop-file-utils, appstream, dpkg-dev (for
# dpkg-shlibdeps and dpkg-buildflags), file, man-db and lintian check and package the
# installed tree; libzstd-dev, libxxhash-dev and libdtl-dev serve the run store's copies and
# its line diff; liburing-dev builds the io_uring stat prototype among the benchmarks;
# xz-utils unpacks the recorded Wine registry files the registry tests read; clang builds the
# program a second time, so that it stays free of the warnings either compiler gives; xvfb
# and libxcb1-dev (for a stand-in window manager) run the windows' placement tests on a real
# X server; wixl, msitools (msibuild) and nsis (makensis) build the small installers the Wine
# tests run; libsystemd-dev (found by pkg-config) sends the journal entry of a stopped run;
# qt6-l10n-tools and qt6-tools-dev (lupdate, lrelease and their CMake functions) build the
# translations, qt6-translations-l10n holds Qt's own (a line edit's menu in Japanese).
packages=(cmake g++ clang make qt6-base-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev
          qt6-translations-l10n libgtest-dev libgmock-dev libbenchmark-dev
          libzstd-dev libxxhash-dev libdtl-dev fonts-ipafont-gothic xvfb xauth libxcb1-dev python3
          desktop-file-utils appstream dpkg-dev file man-db liburing-dev xz-utils
          lintian wixl msitools nsis libsystemd-dev pkg-config)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
