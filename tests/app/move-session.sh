#!/usr/bin/env bash
# Moving in as a new user does it (run through tests/support/with-desktop.sh: Xvfb and openbox),
# with bundles laid out by cmake --install in a home folder of the script's own:
# - a bundle started from ~/Downloads offers the move; Move puts it in ~/Applications, the
#   program ends, and the moved copy comes up with its orb;
# - a newer bundle started from ~/Downloads while that copy runs offers the move too (it is no
#   hand-over to the running copy); Move asks the running copy to quit, sends it to the Trash, and
#   the newer copy comes up from ~/Applications.
# Pictures of the offers and the orbs go to the shots folder.
#
#   move-session.sh <build folder> <desktop_tool> <shots folder>
set -uo pipefail
build=${1:?build folder}
desktop_tool=${2:?desktop_tool}
shots=${3:?shots folder}
mkdir -p "$shots"

source "$(dirname "$0")/../support/session.sh"
export HOME="$scratch/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
export KELVARA_LANG=en ASAN_OPTIONS=detect_leaks=0
downloads="$HOME/Downloads"
apps="$HOME/Applications"
mkdir -p "$downloads" "$HOME/.config/kelvara"
# Past the first-run introduction: the move is under test here.
echo '{ "orb.onboarded": true }' >"$HOME/.config/kelvara/defaults.json"
start_session_bus

# install <folder> <version>: a bundle laid out by cmake --install that says it is that version.
install() {
    cmake --install "$build" --prefix "$1" >/dev/null || { fail "cmake --install $1"; finish; }
    sed -i "s/\"CFBundleShortVersionString\": *\"[^\"]*\"/\"CFBundleShortVersionString\": \"$2\"/" \
        "$1/share/kelvara/Info.json"
}
version_of() { sed -n 's/.*"CFBundleShortVersionString": *"\([^"]*\)".*/\1/p' "$1/share/kelvara/Info.json"; }

# The offer: a Kelvara window wider than the orb's.
offer_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Kelvara$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -ge 200 ] && { echo "$w"; return 0; }
    done
    return 1
}
# The process started from the bundle in ~/Applications, by its command line.
installed_pid=""
running_installed() { installed_pid=$(pgrep -xf "$apps/Kelvara/bin/kelvara" | head -n 1); [ -n "$installed_pid" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# 1. From the download folder into ~/Applications.
install "$downloads/Kelvara" 1.0
"$downloads/Kelvara/bin/kelvara" >>"$scratch/kelvara.log" 2>&1 &
first=$!
pids+=("$first")
within 30 offer_window >/dev/null
offer=$(offer_window)
check "a copy started from Downloads offers the move" test -n "$offer"
shot move-offer
press_key "$offer" Return
within 30 gone "$first"
check "Move ends the program" gone "$first"
wait "$first" 2>/dev/null
check "  ... cleanly (status $?)" test $? -eq 0
check "the bundle now stands in ~/Applications" test -x "$apps/Kelvara/bin/kelvara"
check "  ... and no longer in Downloads" test ! -e "$downloads/Kelvara"
within 30 running_installed
check "the moved copy started" test -n "$installed_pid"
[ -n "$installed_pid" ] && pids+=("$installed_pid")
await_orb
check "the moved copy shows its orb" test -n "$window"
check "its desktop entry starts the moved copy" \
    grep -qF "Exec=\"$apps/Kelvara/bin/kelvara\" %U" "$HOME/.local/share/applications/app.kelvara.prototype.desktop"
shot moved-orb
older=$installed_pid

# 2. A newer copy from the download folder while the older one runs from ~/Applications.
install "$downloads/Kelvara" 2.0
"$downloads/Kelvara/bin/kelvara" >>"$scratch/kelvara.log" 2>&1 &
newer=$!
pids+=("$newer")
within 30 offer_window >/dev/null
offer=$(offer_window)
check "a newer copy beside a running older one offers the move, not a hand-over" test -n "$offer"
check "  ... and is still running" kill -0 "$newer"
shot newer-offer
if [ -n "$offer" ]; then
    press_key "$offer" Return
fi
within 30 gone "$older"
check "Move asks the older copy to quit" gone "$older"
within 30 gone "$newer"
check "the newer copy ends to start again from ~/Applications" gone "$newer"
check "~/Applications holds the newer version" test "$(version_of "$apps/Kelvara")" = 2.0
check "the older version went to the Trash" test "$(version_of "$HOME/.local/share/Trash/files/Kelvara")" = 1.0
installed_pid=""
newest() { running_installed && [ "$installed_pid" != "$older" ]; }
within 30 newest
check "the newer copy started from ~/Applications" test -n "$installed_pid"
[ -n "$installed_pid" ] && pids+=("$installed_pid")
await_orb
check "one orb, of the newer copy" test "$(xdotool search --onlyvisible --name '^Kelvara$' | wc -l)" -eq 1
# Counted in this home only: other copies may run on the same machine.
check "one program running" test "$(pgrep -f "^$HOME/.*/bin/kelvara$" | wc -l)" -eq 1
shot newer-orb
finish
