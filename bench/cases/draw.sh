#!/usr/bin/env bash
# Drawing pages in the bounded helper against drawing them in the program itself: the extra time
# of one thumbnail (target: at most 20 ms) and of the 20 pages of a scanned PDF at 200 dpi
# (target: at most 5 %).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
"$build/bin/bench_inputs" scanned-pdf "$data/scanned-20.pdf" 20
report=$(mktemp)
"$build/bin/draw_bench" "$data/scanned-20.pdf" >"$report"
while IFS= read -r line; do echo "note: bounded drawing, $line"; done <"$report"
rm -f "$report"
