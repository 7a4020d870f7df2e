#!/usr/bin/env bash
# The hang watchdog beside an idle orb: its processor time (under 0.1% of one core) and a 1.2 s
# stall made on purpose, counted exactly once.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
report=$(mktemp)
"$build/bin/watchdog_bench" "${BENCH_IDLE_SECONDS:-20}" >"$report" || echo "  (watchdog_bench missed a target)" >&2
while IFS= read -r line; do echo "note: hang watchdog, $line"; done <"$report"
rm -f "$report"
