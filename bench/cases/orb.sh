#!/usr/bin/env bash
# Painting one frame of the open orb (six petals, sub-choices, glows, turning ring, label) into an
# offscreen image; the target is under 4 ms a frame. Run as users run it, free to use every core,
# and pinned to one core beside it; each figure with the cores it kept busy and the load average.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
frames=1000
report=$(mktemp)
seconds=0 peak=0
for placement in unpinned pinned; do
    runner="\"$build/bin/orb_frame_bench\" $frames"
    if [[ $placement == pinned ]]; then
        command -v taskset >/dev/null || continue
        runner="taskset -c 0 $runner"
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    timed seconds peak sh -c "$runner >\"$report\""
    while IFS= read -r line; do
        echo "note: orb frame $placement, $line (cores busy $last_cores, load $load)"
    done <"$report"
done
rm -f "$report"
echo -e "row\torb frames (2 x $frames, unpinned then pinned)\t$seconds\t$(megabytes "$peak")\t-"
