#!/usr/bin/env bash
# A drag of a big folder onto the whole program, run by hand (`ninja big-folder-session` in a
# build with tests, or directly): on a desktop of its own (run through with-desktop.sh: Xvfb and
# openbox), with a home folder of its own holding a folder of COUNT mixed entries, 10,000 unless
# told (photos, PNGs, photos without an extension, one-page PDFs, text files, subfolders, and
# besides them a cut JPEG and a PNG with damaged data; session_tool mixed).
#
# First the desktop's own share of a drag: one photo, then the folder's entries one by one, onto
# a window that takes any drag at once. Then on the orb: one photo, then the folder itself, whose
# ring opens while the folder is still read and whose files are counted on the disc once they
# are known; dropped on the PNG petal, its pictures and PDF pages are converted while the orb's
# menu still opens, and the alert at the job's end names the cut JPEG. Last, the folder's entries
# dragged one by one (as a file manager's select-all drags them) open the ring again, its text
# files alone are refused without the orb reading their list again on every move, and the menu
# opens. Prints the times from each entry to the source hearing the answer and to the first
# petal's picture, from the ring's opening to the files counted, and from the drop to the job's
# end; pictures of each step go to the shots folder. Give it a release build's kelvara for times
# that mean something; a conversion of 7,000 files takes minutes.
#
# With "look" as its mode the folder is let go beside the petals instead: no job, well under a
# minute.
#
#   big-folder-session.sh <kelvara> <session_tool> <desktop_tool> <shots folder> [COUNT [convert|look]]
set -uo pipefail
kelvara=${1:?kelvara}
tool=${2:?session_tool}
desktop_tool=${3:?desktop_tool}
shots=${4:?shots folder}
count=${5:-10000}
mode=${6:-convert}
mkdir -p "$shots"

source "$(dirname "$0")/session.sh"
start_home_session
big="$inputs/Big"
"$tool" mixed "$big" "$count" || { fail "the folder of $count entries was made"; exit 1; }
# What the PNG petal makes of the folder: every photo and PNG, with and without an extension, and
# one picture per PDF page; the damaged two are not among them.
images=$(find "$big" -maxdepth 1 -type f ! -name '*.txt' ! -name '*.pdf' ! -name 'broken-*' | wc -l)
pdfs=$(find "$big" -maxdepth 1 -type f -name '*.pdf' | wc -l)
echo "note: $(find "$big" -mindepth 1 -maxdepth 1 | wc -l) entries: $images pictures, $pdfs PDFs, the rest text files, subfolders and two damaged pictures"

start_orb_in_middle
now() { date +%s%3N; }

# Drags what the session tool offers from its window onto the orb; once the drag follows the
# pointer, it stands still just beside the orb. drag_from_source <log> <files...>
drag_from_source() {
    drag_log=$1
    start_drag "$@"
    xdotool mousemove 500 380
}

# Enters the orb with a watch on the screen started first, where the JPG petal (the first to
# open) is drawn. Prints with <what> the times from the entry to the source hearing the orb take
# the drag and to the petal's first picture, and awaits the ring open. enter_orb <what>
petal=(699 366)
first_petal=(640 338)
collapsed() { xdotool getwindowgeometry "$window" | grep -q 'Geometry: 112x112'; }
enter_orb() {
    local bare drawn started seen
    bare=$("$desktop_tool" pixel "${first_petal[@]}")
    drawn="$scratch/drawn-$RANDOM"
    "$desktop_tool" when 60 "${first_petal[@]}" "!$bare" 6 >"$drawn" 2>/dev/null &
    local drawing=$!
    within 30 grep -qx watching "$drawn" || fail "the screen watch started"
    started=$(now)
    xdotool mousemove 638 398 mousemove 642 402
    if wait "$drawing"; then
        seen=$(tail -n 1 "$drawn")
        echo "time: $1: the ring's first petal drawn $((seen - started)) ms after the drag entered the orb"
    else
        fail "$1: the ring was drawn"
    fi
    within 30 ring_open || fail "$1: the ring opened"
    # The answer as the drag's source heard it: the first taking of the drag since the entry.
    seen=$(awk '$1 == "answered" && $2 == "copy" {print $3; exit}' "$drag_log")
    if [ -n "$seen" ]; then
        echo "time: $1: the source heard the orb take the drag $((seen - started)) ms after it entered"
    else
        fail "$1: the source heard the orb take the drag"
    fi
}

# The yardstick of the desktop itself: a window that takes any drag at once, as soon as it has
# fetched the dragged list. The times from the pointer's entry to the window hearing of it, and to
# the source hearing its answer, are what an entry onto the orb pays before the orb's own share:
# yardstick <what> <files...>
"$desktop_tool" target 40 560 240 160 >>"$scratch/target.log" 2>&1 &
pids+=("$!")
await_window 30 '^drop target$' >/dev/null || { fail "the drop target appeared"; finish; }
yardstick() {
    local what=$1 started entered answered
    shift
    drag_from_source "$scratch/drag-yardstick.log" "$@"
    : >"$scratch/target.log"
    started=$(now)
    xdotool mousemove 150 630 mousemove 160 640
    within 30 grep -q '^answered copy' "$scratch/drag-yardstick.log" || fail "the drop target took $what"
    entered=$(awk '$1 == "entered" {print $2; exit}' "$scratch/target.log")
    answered=$(awk '$1 == "answered" && $2 == "copy" {print $3; exit}' "$scratch/drag-yardstick.log")
    if [ -n "$entered" ] && [ -n "$answered" ]; then
        echo "time: $what onto a window that takes any drag: it had the list $((entered - started)) ms after the entry, the source heard its answer after $((answered - started)) ms"
    fi
    xdotool mouseup 1
    within 20 grep -qx copy "$scratch/drag-yardstick.log"
}
yardstick "one photo" "$inputs/photo-1.jpg"
mapfile -t entries < <(find "$big" -mindepth 1 -maxdepth 1 | sort)
yardstick "the folder's ${#entries[@]} entries" "${entries[@]}"

# 0. One photo first, as the yardstick of the same desktop: the same steps, a file known at once.
drag_from_source "$scratch/drag-photo.log" "$inputs/photo-1.jpg"
enter_orb "one photo"
xdotool mousemove 900 700
within 10 collapsed || fail "the ring closed once the photo left the orb"
xdotool mouseup 1
within 20 grep -qx none "$scratch/drag-photo.log" || fail "the photo dropped beside the orb was not taken"

# 1. The folder itself: the ring opens at once, and its files are counted once the folder is read.
drag_from_source "$scratch/drag.log" "$big"
enter_orb "the folder of $count entries"
started=$(now)
shot big-folder-ring-open
# Over the PNG petal the disc counts the files in a badge once the folder is known.
xdotool mousemove "${petal[0]}" "${petal[1]}" mousemove 701 365
if seen=$("$desktop_tool" when 120 645 381 '#3c608a' 24 660 381 '#3c608a' 24 | tail -n 1) && [ -n "$seen" ]; then
    echo "time: the folder of $count entries: its files counted on the disc $((seen - started)) ms after the ring opened"
else
    fail "the folder's files were counted on the disc"
fi
within 10 ring_open
shot big-folder-over-png-petal

menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^kelvara$' 2>/dev/null); do
        [ "$w" != "$window" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Kelvara ] && return 0
    done
    return 1
}
menu_closed() { ! menu_open; }
# Opens the orb's menu with a right-click and closes it again: open_menu <when>
open_menu() {
    local clicked
    clicked=$(now)
    xdotool mousemove 640 400 click 3
    if within 20 menu_open; then
        echo "ok: the orb's menu opens $1 ($(($(now) - clicked)) ms)"
    else
        fail "the orb's menu opens $1"
    fi
    shot "big-folder-menu-$2"
    xdotool key Escape
    within 20 menu_closed || fail "the menu closed"
}

if [ "$mode" = convert ]; then
    # 2. The drop on the PNG petal: the orb works, its menu opens meanwhile, and the job ends with
    # an alert that names the cut JPEG.
    dropped=$(now)
    xdotool mouseup 1
    within 20 grep -qx copy "$scratch/drag.log"
    check "the drop was taken as a copy" grep -qx copy "$scratch/drag.log"
    within 30 collapsed
    shot big-folder-working
    open_menu "while the folder converts" working
    alert=""
    find_alert() {
        local w
        for w in $(xdotool search --onlyvisible --name '^Kelvara$' 2>/dev/null); do
            [ "$w" != "$window" ] && alert=$w && return 0
        done
        return 1
    }
    if within 1800 find_alert; then
        echo "time: the folder of $count entries: the job ended with its alert $(($(now) - dropped)) ms after the drop"
    else
        fail "the job ended with an alert"
        finish
    fi
    sleep 0.3 # the alert's fade-in, for the picture only
    shot big-folder-alert
    out="$big (PNG)"
    written=$(find "$out" -type f -name '*.png' | wc -l)
    echo "note: $written PNG files written in $(basename "$out")"
    # A PNG on the PNG petal is copied byte for byte, not decoded: the one with damaged data
    # comes out as it was; the cut JPEG is decoded, and fails.
    check "every picture and PDF page was converted, the damaged PNG copied ($((images + pdfs + 1)) PNG files)" \
        test "$written" -eq $((images + pdfs + 1))
    check "  ... the damaged PNG unchanged" cmp -s "$big/broken-data.png" "$out/broken-data.png"
    check "the cut JPEG made no output" test -z "$(find "$out" -name 'broken-cut*')"
    check "no temporary file was left behind" test -z "$(find "$inputs" -name '.kelvara-*')"
    check "the text files and subfolders were left out" \
        test -z "$(find "$out" -name 'item-*7.png' -o -name 'item-*8.png' -o -name 'item-*9.png')"
    xdotool windowactivate --sync "$alert" 2>/dev/null
    xdotool key Return
    gone() { ! find_alert; }
    within 20 gone || fail "the alert closed"
else
    # 2. Let go beside the petals: nothing is converted.
    xdotool mousemove 900 700
    within 10 collapsed || fail "the ring closed once the folder left the orb"
    xdotool mouseup 1
    within 20 grep -qx none "$scratch/drag.log"
    check "the folder let go beside the orb was not taken" grep -qx none "$scratch/drag.log"
    check "  ... and nothing was written" test ! -e "$big (PNG)"
fi
within 30 collapsed

# 3. The orb still answers: the folder's entries dragged as a file manager's select-all drags them
# open the ring again; let go beside the petals, they are not taken.
drag_from_source "$scratch/drag-entries.log" "${entries[@]}"
enter_orb "the folder's ${#entries[@]} entries"
shot big-entries-ring-open
xdotool mousemove 900 700
within 10 collapsed || fail "the ring closed once the entries left the orb"
xdotool mouseup 1
within 20 grep -qx none "$scratch/drag-entries.log"
check "the entries let go beside the orb were not taken" grep -qx none "$scratch/drag-entries.log"

# 4. The folder's text files alone are refused; moving over the refusal, the orb reads their list
# from the source once, not again on every move.
mapfile -t notes < <(find "$big" -maxdepth 1 -name '*.txt' | sort)
drag_from_source "$scratch/drag-notes.log" "${notes[@]}"
xdotool mousemove 638 398 mousemove 642 402
# Refused: the label shows below the disc (on the black desktop), and no ring is drawn above it.
"$desktop_tool" await 60 560 458 '!#000000' 40 640 330 '#000000' 8 || fail "the ${#notes[@]} text files were refused"
shot big-notes-refused
for step in $(seq 30); do xdotool mousemove $((630 + step % 20)) $((392 + step % 16)); done
xdotool mousemove 900 700
within 10 collapsed
xdotool mouseup 1
within 20 grep -qx none "$scratch/drag-notes.log"
check "the ${#notes[@]} text files' list was read once over 30 moves on the refusal" \
    test "$(grep -c '^fetched' "$scratch/drag-notes.log")" -eq 1
open_menu "after the big drags" idle

kill -TERM "$orb"
wait "$orb"
check "SIGTERM ends the program cleanly" test $? -eq 0

finish
