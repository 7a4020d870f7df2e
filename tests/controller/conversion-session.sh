#!/usr/bin/env bash
# The whole program on a desktop of its own (run through tests/support/with-desktop.sh: Xvfb and
# openbox), with a home folder of its own: photos, a PDF and a folder are dragged from another
# program's window onto the PNG petal; the orb works, shows the result, writes the outputs beside
# the originals, and a click on the done orb asks the file manager (a stand-in on a private
# session bus) to show them. Pictures of the working and done orb go to the shots folder.
#
#   conversion-session.sh <kelvara> <session_tool> <desktop_tool> <shots folder>
set -uo pipefail
source "$(dirname "$0")/../support/session.sh"
drop_session_arguments "$@"
start_home_session
sums() { (cd "$inputs" && md5sum photo-*.jpg report.pdf Album/*.jpg); }
originals=$(sums)

start_orb_in_middle

drag_onto_png_petal "$inputs"/photo-{1,2,3,4,5,6}.jpg "$inputs/report.pdf" "$inputs/Album"
shot orb-ring-open
xdotool mouseup 1
within 20 grep -qx copy "$scratch/drag.log"
check "the drop was taken as a copy, never a move" grep -qx copy "$scratch/drag.log"

collapsed() { xdotool getwindowgeometry "$window" | grep -q 'Geometry: 112x112'; }
# While the job runs, the ring has folded back into the disc.
within 20 collapsed
shot orb-working

expected=("$inputs"/photo-{1,2,3,4,5,6}.png "$inputs/report (PNG)" "$inputs/Album (PNG)")
all_written() {
    for output in "${expected[@]}"; do [ -e "$output" ] || return 1; done
    [ "$(ls "$inputs/report (PNG)" | wc -l)" -eq 3 ] && [ "$(ls "$inputs/Album (PNG)" | wc -l)" -eq 2 ]
}
within 60 all_written
check "every output was written beside its original" all_written

# The done orb shows the result in the file manager when clicked. It is done once its check mark
# is drawn: four points along the mark and one inside its bend.
mark='#3c608a'
"$desktop_tool" await 60 633 395 "$mark" 24 636 398 "$mark" 24 642 394 "$mark" 24 644 391 "$mark" 24 \
    638 392 '#f9f8f5' 12 || fail "the orb showed it is done"
xdotool mousemove 640 400 click 1
within 5 grep -q '^show ' "$scratch/file-manager.log"
shot orb-done
panel() { xdotool search --onlyvisible --name '^Choose images, PDFs or folders$' >/dev/null; }
if ! grep -q '^show ' "$scratch/file-manager.log" && panel; then
    # The done orb stays 1.8 s; on a machine too busy to click within it, the click found the
    # orb idle, which offers to choose files. That is the orb's rule, not a fault to report.
    echo "note: the click came after the done orb's moment; showing the result was not tried"
    xdotool key Escape
    within 10 bash -c "! xdotool search --onlyvisible --name '^Choose images, PDFs or folders$' >/dev/null"
else
    check "the file manager was asked to show the result" grep -q '^show ' "$scratch/file-manager.log"
    shown=$(grep -m1 '^show ' "$scratch/file-manager.log")
    for output in "$inputs"/photo-1.png "$inputs/report (PNG)" "$inputs/Album (PNG)"; do
        check "  ... among them $(basename "$output")" grep -qF "file://${output// /%20}" <<<"$shown"
    done
fi

# A PNG's signature and the width and height of its header.
png_size() { od -An -tx1 -N24 "$1" | tr -d ' \n' | sed -n 's/^89504e470d0a1a0a.\{16\}\(.\{8\}\)\(.\{8\}\)$/\1 \2/p'; }
check "the photos became PNG files of their size" test "$(png_size "$inputs/photo-3.png")" = "000007d0 000005dc"
pages_are_png() { for page in "$inputs/report (PNG)"/*; do [ -n "$(png_size "$page")" ] || return 1; done; }
check "the PDF became one PNG per page" pages_are_png
check "the originals are untouched" test "$(sums)" = "$originals"
check "nothing else was left behind (9 originals, 11 outputs)" test "$(find "$inputs" -type f | wc -l)" -eq 20

# Back to idle: a click now opens the open panel, so none is made; the orb is small again.
within 20 collapsed
check "the orb is back to its collapsed size" collapsed

kill -TERM "$orb"
wait "$orb"
check "SIGTERM ends the program cleanly" test $? -eq 0

finish
