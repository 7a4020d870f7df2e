#!/usr/bin/env bash
# A drag entering the orb: the main thread's answer, and the petals open with the files known
# (checked in the background): 300 dropped photos (each checked, headers only), a dropped folder
# of 5,000 photos and one of 10,000 mixed files (expanded, images taken unopened). The targets:
# every answer under 100 ms, the 300 photos known under 100 ms.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
mapfile -t inputs < <(photo_inputs)
report=$(mktemp)
seconds=0 peak=0
timed seconds peak sh -c "\"$build/bin/orb_enter_bench\" \"${inputs[0]}\" \"$data\" >\"$report\""
while IFS= read -r line; do echo "note: drag entering the orb, $line"; done <"$report"
rm -f "$report"
