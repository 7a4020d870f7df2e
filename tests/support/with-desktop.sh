#!/usr/bin/env bash
# Runs a command on a desktop of its own: a private X server (Xvfb, through xvfb-run) with the
# openbox window manager, and Qt on X11. Exits 77 (skipped) when xvfb-run is missing.
#
#   with-desktop.sh <command> [arguments...]
# DESKTOP_SIZE (default 1280x800) sets the screen. DESKTOP_COMPOSITOR=1 also runs a compositor
# (xcompmgr) and tells the command so through KELVARA_DESKTOP_COMPOSITED=1; it exits 77 when
# xcompmgr is missing.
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
compositor=""
cleanup() {
    # A compositor ended by the signal reports it; that is no failure of the command.
    if [ -n "$compositor" ]; then kill "$compositor" 2>/dev/null && wait "$compositor" 2>/dev/null || true; fi
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# On a busy machine the X server can answer its first clients late: wait until it does.
for _ in $(seq 600); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done

# Ready once it lists the windows it manages (it names itself on the root window earlier); one
# more try when it gave up, which it does when the server is slow to take it.
openbox_ready() {
    for _ in $(seq 400); do
        xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
if command -v openbox >/dev/null; then
    for _ in 1 2; do
        openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
        wm=$!
        openbox_ready && break
        kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    done
    xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q 'window id' ||
        { echo "openbox did not come up:" >&2; cat "$scratch/openbox.log" >&2; exit 1; }
else
    echo "note: openbox is not installed; running without a window manager" >&2
fi

if [ -n "${DESKTOP_COMPOSITOR:-}" ]; then
    if ! command -v xcompmgr >/dev/null; then
        echo "skipped: xcompmgr is not installed (Debian package xcompmgr)" >&2
        exit 77
    fi
    # The command waits for the compositor to take its selection: it knows that it expects one.
    xcompmgr >"$scratch/xcompmgr.log" 2>&1 &
    compositor=$!
    export KELVARA_DESKTOP_COMPOSITED=1
else
    unset KELVARA_DESKTOP_COMPOSITED
fi

"$@"
