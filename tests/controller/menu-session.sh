#!/usr/bin/env bash
# The running program's orb menu and first-run tip on a desktop of its own (run through
# tests/support/with-desktop.sh): the tip beside the orb at the screen's top and bottom edges, the
# menu a right-click opens, "Open at Login" writing the autostart entry, "Send Feedback" opening a
# mail link that holds exactly its subject and body, "Find Kelvara" (the tray's item, there being
# no tray) and "Quit". Links go to a stand-in for
# xdg-open that writes them down. Pictures go to the shots folder.
#
#   menu-session.sh <kelvara> <desktop_tool> <shots folder>
set -uo pipefail
kelvara=${1:?kelvara}
desktop_tool=${2:?desktop_tool}
shots=${3:?shots folder}
mkdir -p "$shots"

source "$(dirname "$0")/../support/session.sh"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export KELVARA_LANG=en
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME" "$XDG_CONFIG_HOME/kelvara" "$scratch/bin"
settings="$XDG_CONFIG_HOME/kelvara/defaults.json"
opened="$scratch/opened.log"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$opened" >"$scratch/bin/xdg-open"
chmod +x "$scratch/bin/xdg-open"
export PATH="$scratch/bin:$PATH"
start_session_bus

orb=""
start_orb() {
    "$kelvara" >>"$scratch/kelvara.log" 2>&1 &
    orb=$!
    pids+=("$orb")
    await_orb
}
top_of() { xdotool getwindowgeometry "$1" | awk -F'[ ,]+' '/Position/{print $4}'; }
await_tip() {
    tip=$(await_window 20 '^Kelvara Tip$')
    [ -n "$tip" ]
}
# The orb's menu is a window of the program's, of the program's own name, beside the orb's.
menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^kelvara$'); do
        [ "$w" != "$window" ] && [ "$(xdotool getwindowname "$w")" = Kelvara ] && return 0
    done
    return 1
}
menu_closed() { ! menu_open; }
open_menu() {
    xdotool mousemove 640 740 click 3
    within 10 menu_open && return
    # Seen twice in many runs on a machine loaded twice over, right after a menu item was
    # chosen: the click is never answered, a second one is. Said, then tried again.
    echo "note: a right-click on the orb went unanswered; clicking again"
    xdotool mousemove 640 740 click 3
    within 20 menu_open || fail "the menu opened"
}

# A first launch with the orb at the screen's top edge: the tip shows below it.
printf '{\n    "orb.center": "{640, 60}"\n}\n' >"$settings"
start_orb
check "the first launch shows the tip" await_tip
sleep 0.4 # the fade-in, for the picture only
shot tip-top-edge
check "  ... below the orb at the top edge" test "$(top_of "$tip")" -gt "$(top_of "$window")"
check "  ... without taking the keyboard" grep -q "Input: False" <<<"$(xprop -id "$tip" WM_HINTS | sed 's/.*input focus: /Input: /')"
kill -TERM "$orb"
wait "$orb"

# Again at the bottom edge: the tip flips above the orb.
rm -f "$settings"
printf '{\n    "orb.center": "{640, 740}"\n}\n' >"$settings"
start_orb
check "the tip shows at the bottom edge" await_tip
sleep 0.4 # the fade-in, for the picture only
shot tip-bottom-edge
check "  ... above the orb" test "$(top_of "$tip")" -lt "$(top_of "$window")"
# A right-click on the orb closes the tip and opens the menu, whose keyboard order skips its two
# disabled items.
gone() { ! xdotool search --onlyvisible --name '^Kelvara Tip$' >/dev/null; }
open_menu
within 10 gone
check "a right-click on the orb closes the tip" gone
shot orb-menu
xdotool key Escape
within 20 menu_closed
menu_item() { # menu_item <downs>: opens the menu and chooses the item so many steps down
    open_menu
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    within 20 menu_closed || fail "the menu closed"
}

entry="$XDG_CONFIG_HOME/autostart/app.kelvara.prototype.desktop"
menu_item 4
within 5 test -f "$entry"
check "Open at Login writes the autostart entry" test -f "$entry"
check "  ... whose Exec is the program" grep -qx "Exec=\"$(readlink -f "$kelvara")\"" "$entry"
open_menu
shot orb-menu-login-on
xdotool key Escape
within 20 menu_closed
menu_item 4
within 5 test ! -e "$entry"
check "again removes it" test ! -e "$entry"

menu_item 6
within 5 test -s "$opened"
shot feedback-notice
check "Send Feedback opens a mail link" grep -q '^mailto:' "$opened"
fields() {
    python3 -c 'import sys, urllib.parse as u; q = u.urlsplit(sys.argv[1]).query; print("|".join(k for k, _ in u.parse_qsl(q, keep_blank_values=True)))' "$1"
}
check "  ... with exactly a subject and a body" test "$(fields "$(head -n 1 "$opened")")" = "subject|body"
echo "link: $(head -n 1 "$opened")"

# Without a tray the menu offers "Find Kelvara", which pulses the glow around the orb.
menu_item 7
shot find-kelvara

# Quit, the menu's last item.
open_menu
xdotool key Up Return
ended() { ! kill -0 "$orb" 2>/dev/null; }
within 10 ended
check "Quit ends the program" ended
wait "$orb"
check "  ... cleanly" test $? -eq 0

finish
