#!/usr/bin/env bash
# Runs a command on a desktop of its own: a private X server (Xvfb, through xvfb-run) with the
# openbox window manager, and Qt on X11. Exits 77 (skipped) when xvfb-run is missing.
#
#   with-desktop.sh <command> [arguments...]
# DESKTOP_SIZE (default 1280x800) sets the screen.
set -euo pipefail

if [ -z "${KELVARA_ON_DESKTOP:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "skipped: xvfb-run is not installed (Debian package xvfb)" >&2
        exit 77
    fi
    export KELVARA_ON_DESKTOP=1
    exec xvfb-run -a -s "-screen 0 ${DESKTOP_SIZE:-1280x800}x24 -nolisten tcp" "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
# The test's own settings, never the user's.
scratch=$(mktemp -d)
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

if command -v openbox >/dev/null; then
    openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    wm=$!
    # Ready once it lists the windows it manages (it names itself on the root window earlier).
    for _ in $(seq 200); do
        xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
    xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q 'window id' ||
        { echo "openbox did not come up:" >&2; cat "$scratch/openbox.log" >&2; exit 1; }
else
    echo "note: openbox is not installed; running without a window manager" >&2
fi

"$@"
