#!/usr/bin/env bash
# Painting one frame of the open orb (six petals, sub-choices, glows, turning ring, label) into an
# offscreen image, on one core; the target is under 4 ms a frame.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
frames=1000
runner="\"$build/bin/orb_frame_bench\" $frames"
command -v taskset >/dev/null && runner="taskset -c 0 $runner"
report=$(mktemp)
seconds=0 peak=0
timed seconds peak sh -c "$runner >\"$report\""
while IFS= read -r line; do echo "note: orb frame, $line"; done <"$report"
rm -f "$report"
echo -e "row\torb frames (2 x $frames)\t$seconds\t$(megabytes "$peak")\t-"
