#!/usr/bin/env bash
# Merging 40 photos into one PDF (against img2pdf, which embeds without decoding, and ImageMagick),
# splitting a 40-page PDF of the photos and a 100-page text PDF (against qpdf --split-pages),
# rendering 20 scanned pages to PNG at 200 dpi (against pdftoppm).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
mapfile -t inputs < <(photo_inputs)
out="$data/out-pdf"
rm -rf "$out" && mkdir -p "$out"

# ImageMagick's PDF writer is forbidden by Debian's policy; lift it in a private mount namespace.
policy="$data/magick-policy.xml"
echo '<policymap></policymap>' >"$policy"
magick_pdf="$data/magick-pdf"
cat >"$magick_pdf" <<SCRIPT
#!/bin/sh
exec unshare -m sh -c 'mount --bind "$policy" /etc/ImageMagick-6/policy.xml && exec convert "\$@"' convert "\$@"
SCRIPT
chmod +x "$magick_pdf"

ours=0 peak=0
timed ours peak "$build/bin/pdf_bench" merge "$out" "${inputs[@]}"
img2pdf_s=0 img2pdf_peak=0
timed img2pdf_s img2pdf_peak img2pdf -o "$out/img2pdf.pdf" "${inputs[@]}"
row="row\tmerge ${#inputs[@]} photos\t$ours\t$(megabytes "$peak")\t$(bytes_of "$out/merged.pdf")"
row+="\timg2pdf\t$img2pdf_s\t$(megabytes "$img2pdf_peak")\t$(bytes_of "$out/img2pdf.pdf")"
if "$magick_pdf" -size 1x1 xc:white "$out/probe.pdf" 2>/dev/null; then
    magick_s=0 magick_peak=0
    timed magick_s magick_peak "$magick_pdf" "${inputs[@]}" "$out/magick.pdf"
    row+="\tImageMagick\t$magick_s\t$(megabytes "$magick_peak")\t$(bytes_of "$out/magick.pdf")"
else
    echo "note: ImageMagick's PDF writer could not be enabled here (needs a private mount namespace)"
fi
echo -e "$row"

# The photos as pages, one 12-megapixel JPEG each.
[ -f "$data/photos-${#inputs[@]}.pdf" ] || img2pdf -o "$data/photos-${#inputs[@]}.pdf" "${inputs[@]}"
"$build/bin/bench_inputs" text-pdf "$data/text-100.pdf" 100
for source in "photos-${#inputs[@]}" text-100; do
    mkdir -p "$out/$source-ours" "$out/$source-qpdf"
    ours=0 peak=0
    timed ours peak "$build/bin/pdf_bench" split "$data/$source.pdf" "$out/$source-ours"
    qpdf_s=0 qpdf_peak=0
    timed qpdf_s qpdf_peak qpdf --split-pages "$data/$source.pdf" "$out/$source-qpdf/page-%d.pdf"
    echo -e "row\tsplit $source\t$ours\t$(megabytes "$peak")\t$(bytes_of "$out/$source-ours")\tqpdf\t$qpdf_s\t$(megabytes "$qpdf_peak")\t$(bytes_of "$out/$source-qpdf")"
done

"$build/bin/bench_inputs" scanned-pdf "$data/scanned-20.pdf" 20
mkdir -p "$out/render-ours" "$out/render-poppler"
ours=0 peak=0
timed ours peak "$build/bin/pdf_bench" render "$data/scanned-20.pdf" "$out/render-ours"
pdftoppm_s=0 pdftoppm_peak=0
timed pdftoppm_s pdftoppm_peak pdftoppm -png -r 200 "$data/scanned-20.pdf" "$out/render-poppler/page"
echo -e "row\trender 20 pages to PNG\t$ours\t$(megabytes "$peak")\t$(bytes_of "$out/render-ours")\tpdftoppm\t$pdftoppm_s\t$(megabytes "$pdftoppm_peak")\t$(bytes_of "$out/render-poppler")"
rm -rf "$out"
