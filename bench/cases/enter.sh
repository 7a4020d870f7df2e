#!/usr/bin/env bash
# A drag entering the orb until its petals open, on the main thread: 300 dropped photos (each
# checked, headers only) and a dropped folder of 5,000 photos (expanded, taken unopened). The
# target is under 100 ms for the 300 photos.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
mapfile -t inputs < <(photo_inputs)
report=$(mktemp)
seconds=0 peak=0
timed seconds peak sh -c "\"$build/bin/orb_enter_bench\" \"${inputs[0]}\" \"$data\" >\"$report\""
while IFS= read -r line; do echo "note: drag entering the orb, $line"; done <"$report"
rm -f "$report"
