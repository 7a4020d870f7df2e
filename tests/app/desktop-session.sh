#!/usr/bin/env bash
# The running program on a desktop of its own (run through tests/support/with-desktop.sh: Xvfb
# and openbox): the orb appears at its home, on every desktop, out of the taskbar, above the
# windows, lets clicks beside the disc through to the window below, can be dragged to a place
# that it keeps across a restart, follows pinning, ignores a garbage saved place, and a later
# launch hands its files over and ends. Pictures of the desktop go to the shots folder.
#
#   desktop-session.sh <kelvara> <desktop_tool> <shots folder>
set -uo pipefail
kelvara=${1:?kelvara}
desktop_tool=${2:?desktop_tool}
shots=${3:?shots folder}
mkdir -p "$shots"

source "$(dirname "$0")/../support/session.sh"
export XDG_CONFIG_HOME="$scratch/config"
export KELVARA_LANG=en
# The window behaviour is under test here; leak checks run with the unit tests.
export ASAN_OPTIONS=detect_leaks=0
settings="$XDG_CONFIG_HOME/kelvara/defaults.json"

# A session bus of the test's own, for the hand-over between launches.
start_session_bus

orb=""
start_orb() { # start_orb [arguments...]
    "$kelvara" "$@" >>"$scratch/kelvara.log" 2>&1 &
    orb=$!
    pids+=("$orb")
    await_orb
}
quit_orb() {
    kill -TERM "$orb"
    wait "$orb"
    local status=$?
    check "SIGTERM ends the program cleanly (status $status)" test "$status" -eq 0
}
geometry() { xdotool getwindowgeometry "$window" | awk '/Position/{print $2} /Geometry/{print $2}' | paste -sd' '; }
states() { xprop -id "$window" _NET_WM_STATE; }
stacked_above() { # stacked_above <window> <other>: window lies above other
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | while read -r id; do printf '%d\n' "$id"; done)
    [ "$(echo "$order" | grep -nx "$1" | cut -d: -f1)" -gt "$(echo "$order" | grep -nx "$2" | cut -d: -f1)" ]
}

# Another program's window, under the orb's home corner.
"$desktop_tool" backdrop 880 20 380 300 >"$scratch/clicks.log" 2>/dev/null &
pids+=("$!")
backdrop=$(await_window 20 '^backdrop$')

# First launch: the orb at its home, 110 from the right and 130 from the top of the screen.
start_orb
check "the orb stands at its home corner" test "$(geometry)" = "1114,74 112x112"
check "on every desktop" test "$(xprop -id "$window" _NET_WM_DESKTOP | awk '{print $3}')" = 4294967295
check "out of the taskbar" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$(states)"
check "out of the pager" grep -q _NET_WM_STATE_SKIP_PAGER <<<"$(states)"
check "kept above other windows" grep -q _NET_WM_STATE_ABOVE <<<"$(states)"
check "not taking the keyboard" grep -q "accepts input or input focus: False" <<<"$(xprop -id "$window" WM_HINTS)"
xdotool windowactivate "$backdrop" 2>/dev/null
within 10 stacked_above "$((window))" "$((backdrop))"
check "above the window it covers, even when that one is active" stacked_above "$((window))" "$((backdrop))"
shot orb-floating

# A click beside the disc goes to the window below; a click on the disc does not.
xdotool mousemove 1118 78 click 1
xdotool mousemove 1170 130 click 1
within 10 grep -qx "click 1118 78" "$scratch/clicks.log"
check "a click beside the disc reaches the window below" grep -qx "click 1118 78" "$scratch/clicks.log"
check "a click on the disc stays with the orb" test "$(grep -c . "$scratch/clicks.log")" -eq 1

# Dragging the disc moves the orb; a later launch hands its files over and ends.
xdotool mousemove 1170 130 mousedown 1 mousemove 1160 160 mousemove 1130 220 mousemove 1100 300 mouseup 1
at_place() { test "$(geometry)" = "$1"; }
within 20 at_place "1044,244 112x112"
check "dragging the disc moves the orb" test "$(geometry)" = "1044,244 112x112"
touch "$scratch/photo.png"
timeout 20 "$kelvara" "$scratch/photo.png" >>"$scratch/kelvara.log" 2>&1
check "a later launch hands its file over and ends" test $? -eq 0
timeout 20 "$kelvara" "http://example.com/a.png" "file://elsewhere/b.png" $'line\nbreak' "%00" -x --unknown \
    >>"$scratch/kelvara.log" 2>&1
check "a later launch with hostile arguments ends quietly" test $? -eq 0
check "still one orb, still running" test "$(xdotool search --onlyvisible --name '^Kelvara$' | wc -l)" -eq 1 -a -d "/proc/$orb"
timeout 20 "$kelvara" --qa "$scratch/missing/report.txt" >"$scratch/qa.log" 2>&1
check "a self-test launch stands alone: a missing report folder ends it with status 1" test $? -eq 1
check "  ... saying so" grep -q "report folder .* is missing or not writable" "$scratch/qa.log"
check "  ... and the running orb stays" test -d "/proc/$orb"
quit_orb
check "the place is saved" grep -q '"orb.center": "{1100, 300}"' "$settings"

# It comes back where it was left.
start_orb
check "after a restart the orb stands where it was left" test "$(geometry)" = "1044,244 112x112"
shot orb-moved
quit_orb

# Pinned to the desktop: below the other windows.
sed -i '1a\    "orb.pinnedToDesktop": true,' "$settings"
start_orb
check "pinned: kept below the windows" grep -q _NET_WM_STATE_BELOW <<<"$(states)"
check "pinned: not above" bash -c "! grep -q _NET_WM_STATE_ABOVE <<<'$(states)'"
check "pinned: still on every desktop" test "$(xprop -id "$window" _NET_WM_DESKTOP | awk '{print $3}')" = 4294967295
check "pinned: under the window it shares the screen with" stacked_above "$((backdrop))" "$((window))"
shot orb-pinned
quit_orb

# A garbage place, or one off every screen, is ignored: the orb stands at its home corner.
for place in '{nan, 5}' '{99999, 99999}' 'garbage' '{1e999, 1}'; do
    printf '{\n    "orb.onboarded": true,\n    "orb.center": "%s"\n}\n' "$place" >"$settings"
    start_orb
    check "saved place $place: the orb stands on the screen, at its home corner" test "$(geometry)" = "1114,74 112x112"
    quit_orb
done

finish
