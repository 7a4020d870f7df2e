#!/usr/bin/env bash
# Starting the program again while it is still quitting (run through tests/support/with-desktop.sh:
# Xvfb and openbox): large photos are dropped on the PNG petal, the program is told to quit while
# it converts them (it finishes the step under way before it ends), and a launch meanwhile brings
# up an orb of its own that stays, rather than hand over to the program on its way out.
#
#   relaunch-session.sh <kelvara> <session_tool> <desktop_tool> <shots folder>
set -uo pipefail
source "$(dirname "$0")/../support/session.sh"
drop_session_arguments "$@"
start_home_session
# 24-megapixel photos, whose conversion outlasts the quit.
for n in 1 2 3; do
    convert "$inputs/photo-$n.jpg" -resize '6000x4000!' -quality 90 "$inputs/large-$n.jpg" ||
        { echo "skipped: the large photos could not be made" >&2; exit 77; }
done

start_orb_in_middle
first=$orb
drag_onto_png_petal "$inputs"/large-{1,2,3}.jpg
xdotool mouseup 1
within 20 grep -qx copy "$scratch/drag.log"
check "the photos were dropped" grep -qx copy "$scratch/drag.log"
# Working: a hidden temporary file of the first output stands beside the originals.
working() { ls -A "$inputs" | grep -q '^\.kelvara-'; }
within 60 working
check "the conversion is under way" working

# Quit, as the menu's Quit does, and start again at once.
kill -TERM "$first"
"$kelvara" >>"$scratch/kelvara.log" 2>&1 &
second=$!
pids+=("$second")
quitting=no
kill -0 "$first" 2>/dev/null && quitting=yes
echo "the first program was still quitting when the second started: $quitting"
second_orb() { xdotool search --onlyvisible --pid "$second" --name '^Kelvara$' >/dev/null 2>&1; }
within 60 second_orb
check "the launch during the quit brings up its own orb" second_orb
wait "$first"
check "the quitting program ended cleanly (status $?)" test $? -eq 0
check "the new program runs on after the old one ended" kill -0 "$second"
check "  ... with its orb" second_orb
shot relaunched-during-quit
finish
