#!/usr/bin/env bash
# A 40-page scanned PDF and a 40-page text PDF brought under a limit, against Ghostscript's
# pdfwrite at its /ebook and /screen settings: time, size, under the limit or not, and how much
# text can still be read out of the result.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
out="$data/out-reduce"
rm -rf "$out" && mkdir -p "$out"

text_chars() { pdftotext "$1" - 2>/dev/null | tr -d '[:space:]' | wc -c; }
verdict() { # verdict <file> <limit>
    local size
    size=$(bytes_of "$1")
    if ((size <= $2)); then echo "under"; else echo "over"; fi
}

for kind in scanned text; do
    source="$data/$kind-40.pdf"
    "$build/bin/bench_inputs" "$kind-pdf" "$source" 40
    size=$(bytes_of "$source")
    limit=$((size / 3))
    ours=0 peak=0
    timed ours peak "$build/bin/reduce_bench" "$source" "$out/$kind-ours.pdf" "$limit"
    ebook=0 ebook_peak=0
    timed ebook ebook_peak gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook \
        -sOutputFile="$out/$kind-ebook.pdf" "$source"
    screen=0 screen_peak=0
    timed screen screen_peak gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/screen \
        -sOutputFile="$out/$kind-screen.pdf" "$source"
    echo -e "row\treduce $kind PDF\t$ours\t$(megabytes "$peak")\t$(bytes_of "$out/$kind-ours.pdf")\tgs /ebook\t$ebook\t$(megabytes "$ebook_peak")\t$(bytes_of "$out/$kind-ebook.pdf")\tgs /screen\t$screen\t$(megabytes "$screen_peak")\t$(bytes_of "$out/$kind-screen.pdf")"
    echo "note: $kind PDF, $size bytes, limit $limit: ours $(verdict "$out/$kind-ours.pdf" "$limit") with $(text_chars "$out/$kind-ours.pdf") text characters; gs /ebook $(verdict "$out/$kind-ebook.pdf" "$limit") with $(text_chars "$out/$kind-ebook.pdf"); gs /screen $(verdict "$out/$kind-screen.pdf" "$limit") with $(text_chars "$out/$kind-screen.pdf") (source: $(text_chars "$source"))"
done
rm -rf "$out"
