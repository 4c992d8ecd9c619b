#!/usr/bin/env bash
# Takes the README's screenshots from the real program under a virtual X server:
# docs/screenshot-running.png during a run started by "/f", docs/screenshot-stopped.png
# after a stop that found an added, a deleted and an updated file, and
# docs/screenshot-diff.png, the diff window of the updated WIN.INI; then the same run once
# more with the windows in English (tolmi.ini: Language=en), for docs/screenshot-english.png
# (after the stop) and docs/screenshot-english-diff.png; under a dark theme, for
# docs/screenshot-dark.png and docs/screenshot-dark-diff.png; and on a screen of pixel ratio 2
# (QT_SCALE_FACTOR=2), for docs/screenshot-ratio2.png; and the comparison window of two
# installs kept in the history, for docs/screenshot-compare.png.
#   tools/screenshot.sh [BUILD_DIR]   (default: build)
# The program runs from a copy in a temporary directory, on a temporary drive C:, so no
# settings, log or slot of yours is touched. TOLMI_SCREENSHOT (see ui/ScreenshotScript.h)
# makes it save its window one second after start, wait for "<prefix>.go", press the
# start/stop button, save again, open the diff window of an updated row, save it and close.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
cmake --build "$build" --target tolmi >/dev/null

top=$(mktemp -d "${TMPDIR:-/tmp}/tolmi-shot-XXXXXX")
trap 'rm -rf "$top"' EXIT
stamp=202405011000

# One run of the program in $top/$1, with tolmi.ini holding $2 and the rest of the arguments
# in its environment; its pictures are $top/$1/shot-*.png.
take() {
    local work="$top/$1"
    local settings="$2"
    shift 2
    mkdir -p "$work/bin" "$work/runtime" "$work/c/WINDOWS"
    cp "$build/ui/tolmi" "$work/bin/"
    cp "$build"/ui/tolmi*.hlp "$work/bin/"
    cp -r "$build/ui/translations" "$work/bin/"
    # A portable copy: its settings stay in the temporary directory, not in your data directory.
    printf '%s' "$settings" >"$work/bin/tolmi.ini"
    printf '[Drives]\nC=fixed %s/c\n\n[Windows]\nDirectory=C:\\WINDOWS\n' "$work" >"$work/drives.ini"

    local win="$work/c/WINDOWS"
    for f in WIN.INI SYSTEM.INI CONTROL.INI PROGMAN.INI WINFILE.INI MSMAIL.INI \
             "$(printf '\xe8\xa8\xad\xe5\xae\x9a.ini')"; do
        printf '[x]\r\n' >"$win/$f"
        touch -t "$stamp" "$win/$f"
    done

    # WIN.INI as a Japanese Windows 3.1 had it, before the installer touches it.
    printf '[windows]\r\nload=\r\nrun=\r\nBeep=yes\r\nNullPort=None\r\ndevice=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTileWallpaper=0\r\n\r\n[intl]\r\nsCountry=Japan\r\niCountry=81\r\n' >"$win/WIN.INI"
    touch -t "$stamp" "$win/WIN.INI"

    local shot="$work/shot"
    # What the "installer" does while the program watches.
    (
        while [ ! -f "$shot-running.png" ]; do sleep 0.1; done
        rm "$win/MSMAIL.INI"
        printf '[setup]\r\n' >"$win/SETUP.INI"
        touch -t 202405011130 "$win/SETUP.INI"
        printf '[windows]\r\nload=setup.exe\r\nrun=\r\nBeep=yes\r\nNullPort=None\r\ndevice=\r\n\r\n[Desktop]\r\nWallpaper=(None)\r\nTileWallpaper=1\r\n\r\n[intl]\r\nsCountry=Japan\r\niCountry=81\r\n\r\n[Setup]\r\nInstalled=1\r\n' >"$win/WIN.INI"
        touch -t 202405011131 "$win/WIN.INI"
        touch "$shot.go"
    ) &

    env "$@" TOLMI_DRIVES="$work/drives.ini" TOLMI_RUNTIME_DIR="$work/runtime" \
        TOLMI_SCREENSHOT="$shot" \
        xvfb-run -a -s "-screen 0 2048x1536x24" "$work/bin/tolmi" '/f c:\windows\*.ini'
    wait
}

# The registry view (docs/screenshot-registry.png): a Wine prefix as a fresh one is, its drives
# read from its dosdevices, and an "installer" that adds a key as `wine reg add` does; the
# registry files are Wine's own, recorded (tests/data/wine-registry).
registry() {
    local work="$top/registry"
    local p="$work/prefix"
    local data="$root/tests/data/wine-registry"
    mkdir -p "$work/bin" "$work/runtime" "$p/dosdevices" "$p/drive_c/windows"
    cp "$build/ui/tolmi" "$build"/ui/tolmi*.hlp "$work/bin/"
    cp -r "$build/ui/translations" "$work/bin/"
    printf '' >"$work/bin/tolmi.ini"
    ln -s ../drive_c "$p/dosdevices/c:"
    printf '[fonts]\r\n[extensions]\r\n[mci extensions]\r\n[files]\r\n' >"$p/drive_c/windows/win.ini"
    printf '[mci]\r\n[drivers32]\r\n' >"$p/drive_c/windows/system.ini"
    xz -dc "$data/system.reg-win98.before.xz" >"$p/system.reg"
    xz -dc "$data/user.reg-regadd.before.xz" >"$p/user.reg"
    xz -dc "$data/user.reg-update.before.xz" >"$p/userdef.reg"
    local shot="$work/shot"
    (
        while [ ! -f "$shot-running.png" ]; do sleep 0.1; done
        # As Wine writes its registry: anew, renamed into place.
        xz -dc "$data/user.reg-regadd.after.xz" >"$p/.user.reg.new" && mv "$p/.user.reg.new" "$p/user.reg"
        touch "$shot.go"
    ) &
    env -u TOLMI_DRIVES WINEPREFIX="$p" TOLMI_RUNTIME_DIR="$work/runtime" TOLMI_SCREENSHOT="$shot" \
        QT_SCALE_FACTOR=1 xvfb-run -a -s "-screen 0 2048x1536x24" "$work/bin/tolmi" '/f c:\windows\*.ini'
    wait
}

registry

# The comparison window (docs/screenshot-compare.png): two installs kept in the history by
# tolmi-cli in the portable copy's own store, version 1 and then version 2 of a program,
# with an uninstall in between; the program then opens the comparison of the two.
take_compare() {
    local work="$top/compare"
    mkdir -p "$work/bin" "$work/runtime" "$work/data" "$work/c/WINDOWS"
    cp "$build/ui/tolmi" "$work/bin/"
    cp -r "$build/ui/translations" "$work/bin/"
    : >"$work/bin/tolmi.ini"
    printf '[Drives]\nC=fixed %s/c\n\n[Windows]\nDirectory=C:\\WINDOWS\n' "$work" >"$work/drives.ini"
    local win="$work/c/WINDOWS"
    ini() { printf "$2" >"$win/$1"; touch -t "$3" "$win/$1"; }
    for f in SYSTEM.INI CONTROL.INI PROGMAN.INI; do ini "$f" '[x]\r\n' "$stamp"; done
    ini WIN.INI '[windows]\r\nload=\r\n' "$stamp"
    cli() {
        env TOLMI_DRIVES="$work/drives.ini" XDG_DATA_HOME="$work/data" \
            "$build/cli/tolmi-cli" --store "$work/bin" "$@" >/dev/null || [ $? -lt 16 ]
    }
    cli start -p 'c:\windows\*.ini'
    ini APP.INI '[app]\r\nversion=1\r\n' 202405011130
    ini SHARED.INI '[shared]\r\n' 202401010000
    ini OLDPART.INI '[old]\r\n' 202405011130
    ini WIN.INI '[windows]\r\nload=app.exe\r\n' 202405011131
    ini CONTROL.INI '[x]\r\nappdrv=1\r\n' 202405011131
    cli stop
    rm "$win/APP.INI" "$win/SHARED.INI" "$win/OLDPART.INI" "$win/CONTROL.INI"
    ini WIN.INI '[windows]\r\nload=\r\n' 202405020900
    cli start -p 'c:\windows\*.ini'
    ini APP.INI '[app]\r\nversion=2\r\n' 202405101000
    ini SHARED.INI '[shared]\r\n' 202401010000
    ini NEWPART.INI '[new]\r\n' 202405101000
    ini WIN.INI '[windows]\r\nload=app.exe\r\nrun=agent.exe\r\n' 202405101001
    ini CONTROL.INI '[x]\r\nappdrv=2\r\n' 202405101001
    cli stop
    env TOLMI_DRIVES="$work/drives.ini" TOLMI_RUNTIME_DIR="$work/runtime" \
        XDG_DATA_HOME="$work/data" TOLMI_SCREENSHOT="$work/shot" TOLMI_SCREENSHOT_COMPARE=1 \
        QT_SCALE_FACTOR=1 xvfb-run -a -s "-screen 0 2048x1536x24" "$work/bin/tolmi"
}

take ja "" QT_SCALE_FACTOR=1
take en $'[Tolmi]\r\nLanguage=en\r\n' QT_SCALE_FACTOR=1
take dark "" QT_SCALE_FACTOR=1 TOLMI_SCREENSHOT_THEME=dark
take ratio2 "" QT_SCALE_FACTOR=2
cmake --build "$build" --target tolmi-cli >/dev/null
take_compare

mkdir -p "$root/docs"
cp "$top/ja/shot-running.png" "$root/docs/screenshot-running.png"
cp "$top/ja/shot-stopped.png" "$root/docs/screenshot-stopped.png"
cp "$top/ja/shot-diff.png" "$root/docs/screenshot-diff.png"
cp "$top/en/shot-stopped.png" "$root/docs/screenshot-english.png"
cp "$top/en/shot-diff.png" "$root/docs/screenshot-english-diff.png"
cp "$top/dark/shot-stopped.png" "$root/docs/screenshot-dark.png"
cp "$top/dark/shot-diff.png" "$root/docs/screenshot-dark-diff.png"
cp "$top/ratio2/shot-stopped.png" "$root/docs/screenshot-ratio2.png"
cp "$top/registry/shot-registry.png" "$root/docs/screenshot-registry.png"
cp "$top/compare/shot-compare.png" "$root/docs/screenshot-compare.png"
echo "docs/screenshot-running.png docs/screenshot-stopped.png docs/screenshot-diff.png" \
     "docs/screenshot-english.png docs/screenshot-english-diff.png" \
     "docs/screenshot-dark.png docs/screenshot-dark-diff.png docs/screenshot-ratio2.png" \
     "docs/screenshot-registry.png docs/screenshot-compare.png"
