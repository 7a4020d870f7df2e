#!/usr/bin/env bash
# The Settings window asked for until it is painted, the first time and when shown again: in a
# fresh process, and with the writable formats already found. The target is under 150 ms.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
report=$(mktemp)
seconds=0 peak=0
timed seconds peak sh -c "\"$build/bin/settings_bench\" >\"$report\" && \"$build/bin/settings_bench\" warm >>\"$report\""
while IFS= read -r line; do echo "note: settings window painted, $line"; done <"$report"
rm -f "$report"
