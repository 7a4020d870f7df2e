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

# The merge re-encodes every photo as the Part asks, where img2pdf embeds the files unchanged:
# its fair anchor is converting the same photos to JPEG at the same quality.
paired tojpeg "rm -f '$out'/merged.pdf; exec '$build/bin/pdf_bench' merge '$out' ${inputs[*]}" \
    "rm -rf '$out/jpeg' && mkdir -p '$out/jpeg' && exec '$build/bin/convert_bench' convert jpeg '$out/jpeg' ${inputs[*]}"
paired img2pdf "rm -f '$out'/merged.pdf; exec '$build/bin/pdf_bench' merge '$out' ${inputs[*]}" \
    "exec img2pdf -o '$out/img2pdf.pdf' ${inputs[*]}"
row="row\tmerge ${#inputs[@]} photos\t$tojpeg_ours\t$(megabytes "$tojpeg_ours_peak")\t$(bytes_of "$out/merged.pdf")"
row+="\tto JPEG\t$tojpeg_anchor\t$(megabytes "$tojpeg_anchor_peak")\t$(bytes_of "$out/jpeg")"
row+="\timg2pdf\t$img2pdf_anchor\t$(megabytes "$img2pdf_anchor_peak")\t$(bytes_of "$out/img2pdf.pdf")"
echo "note: merge: paired ratio to JPEG conversion ×$tojpeg_ratio, to img2pdf ×$img2pdf_ratio (img2pdf embeds the JPEGs unchanged, no decoding or encoding: other work, other quality)"
if "$magick_pdf" -size 1x1 xc:white "$out/probe.pdf" 2>/dev/null; then
    magick_s=0 magick_peak=0
    timed magick_s magick_peak "$magick_pdf" "${inputs[@]}" "$out/magick.pdf"
    row+="\tImageMagick\t$magick_s\t$(megabytes "$magick_peak")\t$(bytes_of "$out/magick.pdf")"
else
    echo "note: ImageMagick's PDF writer could not be enabled here (needs a private mount namespace)"
fi
echo -e "$row"
# Memory is flat when a quarter of the photos needs about as much.
rm -f "$out/merged.pdf"
quarter=0 quarter_peak=0
timed quarter quarter_peak "$build/bin/pdf_bench" merge "$out" "${inputs[@]:0:$(((${#inputs[@]} + 3) / 4))}"
echo "note: merge peak memory: $(megabytes "$quarter_peak") MB for $(((${#inputs[@]} + 3) / 4)) photos, $(megabytes "$tojpeg_ours_peak") MB for ${#inputs[@]}"
# The same with two photos in three tagged as turned (orientation 6 or 3): each is turned by its
# page, so memory stays as flat.
"$build/bin/bench_inputs" turned-photos "$data/turned" "$photos" 4000 3000
mapfile -t turned < <(ls "$data/turned"/photo-*.jpg | head -n "$photos")
for count in 3 "$(((${#turned[@]} + 3) / 4))" "${#turned[@]}"; do
    rm -f "$out/merged.pdf"
    turned_s=0 turned_peak=0
    timed turned_s turned_peak "$build/bin/pdf_bench" merge "$out" "${turned[@]:0:$count}"
    echo "note: merge peak memory, photos with orientation tags: $(megabytes "$turned_peak") MB for $count photos ($turned_s s)"
done

# The photos as pages, one 12-megapixel JPEG each.
[ -f "$data/photos-${#inputs[@]}.pdf" ] || img2pdf -o "$data/photos-${#inputs[@]}.pdf" "${inputs[@]}"
"$build/bin/bench_inputs" text-pdf "$data/text-100.pdf" 100
for source in "photos-${#inputs[@]}" text-100; do
    mkdir -p "$out/$source-ours" "$out/$source-qpdf"
    paired split "rm -rf '$out/$source-ours'/*; exec '$build/bin/pdf_bench' split '$data/$source.pdf' '$out/$source-ours'" \
        "rm -rf '$out/$source-qpdf'/*; exec qpdf --split-pages '$data/$source.pdf' '$out/$source-qpdf/page-%d.pdf'"
    echo -e "row\tsplit $source\t$split_ours\t$(megabytes "$split_ours_peak")\t$(bytes_of "$out/$source-ours")\tqpdf\t$split_anchor\t$(megabytes "$split_anchor_peak")\t$(bytes_of "$out/$source-qpdf")"
    echo "note: split $source: paired ratio to qpdf ×$split_ratio (whole processes: ours loads Qt, libvips and poppler first)"
    # What a user waits for in the running app: the split alone, the libraries loaded and warmed,
    # in turn with qpdf's whole process (BENCH_PAIRS pairs), each pair's ratio and the load.
    # qpdf's whole process is timed from the shell to the microsecond: /usr/bin/time counts in
    # hundredths, a quarter of the text PDF's split.
    ratios=() work=() anchor=()
    for ((pair = 0; pair < ${BENCH_PAIRS:-3}; pair++)); do
        rm -rf "$out/$source-ours"/* "$out/$source-qpdf"/*
        ms=$("$build/bin/pdf_bench" split-work "$data/$source.pdf" "$out/$source-ours")
        start=$EPOCHREALTIME
        qpdf --split-pages "$data/$source.pdf" "$out/$source-qpdf/page-%d.pdf" >/dev/null 2>&1 ||
            echo "  (failed: qpdf --split-pages $data/$source.pdf)" >&2
        qpdf_ms=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.1f", (b - a) * 1000}')
        work+=("$ms")
        anchor+=("$qpdf_ms")
        ratios+=("$(awk -v a="$ms" -v b="$qpdf_ms" 'BEGIN{printf "%.2f", (b > 0 ? a / b : 0)}')@$(cut -d' ' -f1 /proc/loadavg)")
    done
    echo "note: split $source in the running app: $(median "${work[@]}") ms (median) against qpdf's whole process $(median "${anchor[@]}") ms; pair by pair ×ratio@load: ${ratios[*]}; median ×$(median "${ratios[@]%@*}")"
done

"$build/bin/bench_inputs" scanned-pdf "$data/scanned-20.pdf" 20
mkdir -p "$out/render-ours" "$out/render-poppler"
ours=0 peak=0
timed ours peak "$build/bin/pdf_bench" render "$data/scanned-20.pdf" "$out/render-ours"
pdftoppm_s=0 pdftoppm_peak=0
timed pdftoppm_s pdftoppm_peak pdftoppm -png -r 200 "$data/scanned-20.pdf" "$out/render-poppler/page"
# pdftoppm's own PNG writer dominates its time: its raster written with our PNG settings is the
# second anchor.
mkdir -p "$out/render-raster"
raster_s=0 raster_peak=0
timed raster_s raster_peak sh -c "pdftoppm -r 200 '$data/scanned-20.pdf' '$out/render-raster/page' &&
    for f in '$out/render-raster'/*.ppm; do vips copy \"\$f\" \"\${f%.ppm}.png[filter=up,compression=6]\" && rm \"\$f\" || exit 1; done"
row="row\trender 20 pages to PNG\t$ours\t$(megabytes "$peak")\t$(bytes_of "$out/render-ours")"
row+="\tpdftoppm\t$pdftoppm_s\t$(megabytes "$pdftoppm_peak")\t$(bytes_of "$out/render-poppler")"
row+="\tpdftoppm raster, our PNG\t$raster_s\t$(megabytes "$raster_peak")\t$(bytes_of "$out/render-raster")"
echo -e "$row"
rm -rf "$out"
