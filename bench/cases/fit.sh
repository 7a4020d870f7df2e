#!/usr/bin/env bash
# The size search on 40 photos for each lossy format and PNG: encodings a file, how close under
# the limit it lands, never above it.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
mapfile -t inputs < <(photo_inputs)
for format in jpeg webp heic png; do
    limit=1000000
    [ "$format" = png ] && limit=5000000
    ours=0 peak=0
    report=$(mktemp)
    timed ours peak sh -c "\"$build/bin/convert_bench\" fit $format $limit \"\$@\" >\"$report\"" _ "${inputs[@]}"
    echo "note: $(cat "$report")"
    rm -f "$report"
    echo -e "row\tsize search $format\t$ours\t$(megabytes "$peak")\t-"
done
