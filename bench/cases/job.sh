#!/usr/bin/env bash
# Whole drops through the job runner, beside the same work done by the per-file operations in a
# plain loop: what the runner adds (target under 5%), and peak memory for 10 and for 40 photos
# (it should not grow with the batch).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
mapfile -t inputs < <(photo_inputs)
few=("${inputs[@]:0:10}")
out="$data/out-job"
"$build/bin/bench_inputs" text-pdf "$data/text-100.pdf" 100
"$build/bin/bench_inputs" scanned-pdf "$data/scanned-20.pdf" 20

fresh() { rm -rf "$out" && mkdir -p "$out/job" "$out/loop"; }

compare() { # compare <case> <job command...> -- <loop command...>
    local name=$1 job=() loop=()
    shift
    while [ "$1" != -- ]; do job+=("$1"); shift; done
    shift
    loop=("$@")
    fresh
    local ours=0 peak=0 plain=0 plain_peak=0
    timed ours peak "${job[@]}"
    timed plain plain_peak "${loop[@]}"
    echo -e "row\tjob: $name\t$ours\t$(megabytes "$peak")\t$(bytes_of "$out/job")\tper-file loop\t$plain\t$(megabytes "$plain_peak")\t$(bytes_of "$out/loop")"
}

compare "${#inputs[@]} photos to WebP" "$build/bin/job_bench" webp separate "$out/job" "${inputs[@]}" -- \
    "$build/bin/convert_bench" convert webp "$out/loop" "${inputs[@]}"
compare "${#inputs[@]} photos to PNG" "$build/bin/job_bench" png separate "$out/job" "${inputs[@]}" -- \
    "$build/bin/convert_bench" convert png "$out/loop" "${inputs[@]}"
compare "merge ${#inputs[@]} photos" "$build/bin/job_bench" pdf combined "$out/job" "${inputs[@]}" -- \
    "$build/bin/pdf_bench" merge "$out/loop" "${inputs[@]}"
compare "split a 100-page PDF" "$build/bin/job_bench" pdf separate "$out/job" "$data/text-100.pdf" -- \
    "$build/bin/pdf_bench" split "$data/text-100.pdf" "$out/loop"
compare "20 PDF pages to PNG" "$build/bin/job_bench" png separate "$out/job" "$data/scanned-20.pdf" -- \
    "$build/bin/pdf_bench" render "$data/scanned-20.pdf" "$out/loop"

fresh
small=0 small_peak=0
timed small small_peak "$build/bin/job_bench" webp separate "$out/job" "${few[@]}"
echo "note: peak memory of the job runner converting to WebP: ${#few[@]} photos $(megabytes "$small_peak") MB, ${#inputs[@]} photos as above"
rm -rf "$out"
