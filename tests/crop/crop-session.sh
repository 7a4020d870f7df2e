#!/usr/bin/env bash
# The whole program on a desktop of its own (run through tests/support/with-desktop.sh: Xvfb and
# openbox), with a home folder of its own: a photo dragged from another program's window rests on
# the orb's disc and is dropped there; the crop window opens on it; the frame's corner is dragged,
# 4:5 chosen, 1080 × 1350 typed, and Return saves. The cropped copy is written beside the photo at
# exactly that size, upright, and shown in the file manager (a stand-in on a private session bus);
# the photo is untouched. Pictures of each step go to the shots folder.
#
#   crop-session.sh <kelvara> <session_tool> <desktop_tool> <shots folder>
set -uo pipefail
source "$(dirname "$0")/../support/session.sh"
drop_session_arguments "$@"
start_home_session
photo="$inputs/photo-1.jpg"
original=$(md5sum <"$photo")

start_orb_in_middle

"$tool" drag 40 40 200 150 "$photo" >"$scratch/drag.log" 2>&1 &
pids+=("$!")
await_window 20 '^drag source$' >/dev/null
xdotool mousemove 140 115 mousedown 1 mousemove 150 125
within 20 grep -qx dragging "$scratch/drag.log" || fail "the drag started"
# Resting on the disc arms cropping: the picture on the disc gives way to the crop look, a sky
# blue disc whose light top and darker bottom are probed.
xdotool mousemove 400 300 mousemove 638 398 mousemove 640 400
"$desktop_tool" await 30 640 382 '#c5dcf3' 16 640 418 '#a9c8e8' 16 || fail "resting on the disc armed cropping"
shot crop-armed
xdotool mousemove 641 401
xdotool mouseup 1

crop=$(await_window 30 '^Crop · photo-1.jpg$')
[ -n "$crop" ] || { fail "the crop window opened on the photo"; finish; }
echo "ok: the crop window opened on the photo"
# The window manager has framed the window once it tells the frame's extents: only then is the
# window where it stays.
within 20 bash -c "xprop -id '$crop' _NET_FRAME_EXTENTS | grep -q '='" || fail "the crop window was framed"
# Places in the window's content, from its top-left corner.
read -r left top < <(xwininfo -id "$crop" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
at() { xdotool mousemove $((left + $1)) $((top + $2)); }
# The photo is drawn: the middle of its place no longer shows the window's own background.
background=$("$desktop_tool" pixel $((left + 4)) $((top + 4)))
"$desktop_tool" await 30 $((left + 242)) $((top + 242)) "!$background" 6 || fail "the photo was drawn"
shot crop-open

# The picture, 2000 × 1500, is shown 440 × 330 from (22, 77): its bottom-right corner is the
# frame's.
at 460 406
xdotool mousedown 1
at 450 397
at 430 382
at 410 362
xdotool mouseup 1
sleep 0.4
shot crop-corner-dragged

at 550 92
xdotool click 1
sleep 0.6
shot crop-ratio-4-5
at 541 203
xdotool click 1 type --delay 60 1080
at 625 203
xdotool click 1 type --delay 60 1350
sleep 0.8
shot crop-size-typed
xdotool key Return

out="$inputs/photo-1 (1080×1350).jpg"
within 30 test -e "$out"
check "the crop was saved beside the photo under its size" test -e "$out"
header=$(vipsheader -a "$out" 2>/dev/null)
check "  ... 1080 × 1350 pixels" bash -c "grep -qx 'width: 1080' <<<'$header' && grep -qx 'height: 1350' <<<'$header'"
check "  ... a JPEG" grep -qx 'vips-loader: jpegload' <<<"$header"
check "  ... upright" grep -qx 'orientation: 1' <<<"$header"
within 5 grep -q '^show ' "$scratch/file-manager.log"
check "the file manager was asked to show it" grep -qF "photo-1%20(1080%C3%971350).jpg" "$scratch/file-manager.log"
within 10 bash -c "! xdotool search --onlyvisible --name '^Crop' >/dev/null"
check "the crop window closed" bash -c "! xdotool search --onlyvisible --name '^Crop' >/dev/null"
check "the photo is untouched" test "$(md5sum <"$photo")" = "$original"
check "nothing else was left behind (7 inputs, 1 crop)" test "$(find "$inputs" -maxdepth 1 -type f | wc -l)" -eq 8
shot crop-saved

kill -TERM "$orb"
wait "$orb"
check "SIGTERM ends the program cleanly" test $? -eq 0

finish
