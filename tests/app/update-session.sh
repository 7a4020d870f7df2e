#!/usr/bin/env bash
# The installed program keeps itself up to date (run through tests/support/with-desktop.sh): a
# bundle laid out by cmake --install as build 1, a local server offering a signed build 2. The
# automatic check finds, fetches, verifies and stages it, the update window opens by itself,
# Install Now (Return) swaps the bundle and the program starts again from it as build 2.
#
# The archive's top folder is "Kelvara"; an installed folder of another name (a user's rename) is
# updated all the same.
#
#   update-session.sh <build folder> <update_session_tool> <desktop_tool> <shots folder> [<folder name>]
set -uo pipefail
build=${1:?build folder}
tool=${2:?update_session_tool}
desktop_tool=${3:?desktop_tool}
shots=${4:?shots folder}
name=${5:-Kelvara}
mkdir -p "$shots"

source "$(dirname "$0")/../support/session.sh"
# The bundle stands in the user's own Applications folder, where it belongs: nothing offers a move.
apps="$scratch/home/Applications"
bundle="$apps/$name"
cmake --install "$build" --prefix "$bundle" >/dev/null || { fail "cmake --install"; finish; }
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
export KELVARA_LANG=en ASAN_OPTIONS=detect_leaks=0
start_session_bus

"$tool" "$bundle" >"$scratch/server.out" 2>&1 &
pids+=($!)
within 60 grep -q '^ready' "$scratch/server.out" || { fail "the update server started"; finish; }

"$bundle/bin/kelvara" >>"$scratch/kelvara.log" 2>&1 &
orb=$!
pids+=("$orb")
await_orb

# The update window: a Kelvara window wider than the orb's.
update_window() {
    local w
    for w in $(xdotool search --onlyvisible --class kelvara 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -ge 300 ] && { echo "$w"; return 0; }
    done
    return 1
}
# The first automatic check runs ten seconds after start.
within 90 update_window >/dev/null
win=$(update_window)
check "the update window opened by itself" test -n "$win"
sleep 0.5 # its first frames, for the picture only
shot update-window
check "the update is staged beside the bundle" test -d "$apps/.$name-update-2/Kelvara"
check "the bundle is still build 1" grep -q '"CFBundleVersion": "1"' "$bundle/share/kelvara/Info.json"

press_key "$win" Return
wait "$orb"
status=$?
check "Install Now ends the program cleanly (status $status)" test "$status" -eq 0
check "the bundle is build 2" grep -q '"CFBundleVersion": "2"' "$bundle/share/kelvara/Info.json"
check "nothing is left beside the bundle" test "$(ls -A "$apps")" = "$name"
check "no download is left" test -z "$(ls -A "$XDG_CACHE_HOME/Kelvara/updates" 2>/dev/null)"

# Started again from the bundle: its command line is the bundle's program itself.
again=""
relaunched() { again=$(pgrep -xf "$bundle/bin/kelvara" | head -n 1); [ -n "$again" ]; }
within 30 relaunched
check "the program started again" test -n "$again"
[ -n "$again" ] && pids+=("$again")
await_orb
shot relaunched
finish
