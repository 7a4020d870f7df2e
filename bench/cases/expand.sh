#!/usr/bin/env bash
# Expanding and validating a dropped folder of 1,000 photos: headers only, no pixels decoded.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
report=$(mktemp)
seconds=0 peak=0
timed seconds peak sh -c "\"$build/bin/expand_bench\" \"$data\" >\"$report\""
echo "note: $(cat "$report")"
rm -f "$report"
