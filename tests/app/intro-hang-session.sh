#!/usr/bin/env bash
# The first launch's introduction with its helper stopped after the page came up (run through
# tests/support/with-desktop.sh): the full-screen overlay can no longer hear anything, so the
# program ends it; Escape gives the desktop back, the helper is gone, and the orb with its
# first-run tip is there. Pictures go to the shots folder.
#
#   intro-hang-session.sh <kelvara> <desktop_tool> <shots folder>
set -uo pipefail
kelvara=${1:?kelvara}
desktop_tool=${2:?desktop_tool}
shots=${3:?shots folder}
mkdir -p "$shots"

[ -x "$(dirname "$kelvara")/kelvara-intro" ] || { echo "skipped: kelvara-intro is not built" >&2; exit 77; }
source "$(dirname "$0")/../support/session.sh"
export HOME="$scratch/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
export KELVARA_LANG=en ASAN_OPTIONS=detect_leaks=0 LANGUAGE=en
# Chromium refuses to run its sandbox as root; only the test turns it off.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
mkdir -p "$HOME"
start_session_bus

"$kelvara" >>"$scratch/kelvara.log" 2>&1 &
orb=$!
pids+=("$orb")

helper=""
helper_up() { helper=$(pgrep -P "$orb" -f kelvara-intro | head -n 1); [ -n "$helper" ]; }
overlay() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Kelvara$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -ge 1000 ] && { echo "$w"; return 0; }
    done
    return 1
}
overlay_up() { overlay >/dev/null; }
no_overlay() { ! overlay_up; }
gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }

within 60 helper_up
check "the first launch starts the introduction" test -n "$helper"
within 60 overlay_up
check "its overlay covers the screen" overlay_up
# The page is up once its card stands in the middle of the light wash.
"$desktop_tool" await 60 640 400 '!#f6f6f8' 4 || fail "the page came up"

kill -STOP "$helper"
shot intro-stopped
stopped=$(date +%s%N)
# Escape until the overlay goes: the program's own window over the stopped helper takes it once
# the helper has missed its answer.
for _ in $(seq 60); do
    no_overlay && break
    xdotool key Escape
    sleep 0.5
done
check "Escape gives the desktop back while the helper is stopped" no_overlay
echo "the overlay went $(( ($(date +%s%N) - stopped) / 1000000 )) ms after the helper stopped"
within 10 gone "$helper"
check "the stopped helper was ended" gone "$helper"
await_orb
check "the orb is there" test -n "$window"
tip=$(await_window 30 '^Kelvara Tip$')
check "the first-run tip shows, since the introduction was not seen" test -n "$tip"
shot intro-ended
kill -TERM "$orb"
wait "$orb"
check "the program ends cleanly (status $?)" test $? -eq 0
finish
