#!/usr/bin/env bash
# The crop window: repainting its canvas while the frame is dragged over a 1600-pixel preview (on
# one core; the target is under 4 ms a frame), the preview of a 50-megapixel photo (on one core;
# the target is under 0.5 s), and ten 12-megapixel photos cropped to 4:5 at 1080 × 1350 beside
# ImageMagick doing the same crop and resize.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
mapfile -t inputs < <(BENCH_PHOTOS=10 photos=10 photo_inputs)
inputs=("${inputs[@]:0:10}")
"$build/bin/bench_inputs" photos "$data/large" 1 8192 6144 >/dev/null
large=$(ls "$data/large"/photo-*.jpg | head -n 1)
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)

report=$(mktemp)
QT_QPA_PLATFORM=offscreen "${one_core[@]}" "$build/bin/crop_bench" frames "${inputs[0]}" 600 >"$report" 2>/dev/null
while IFS= read -r line; do echo "note: crop canvas, $line"; done <"$report"
seconds=0 peak=0
timed seconds peak env QT_QPA_PLATFORM=offscreen VIPS_CONCURRENCY=1 "${one_core[@]}" "$build/bin/crop_bench" preview "$large"
QT_QPA_PLATFORM=offscreen VIPS_CONCURRENCY=1 "${one_core[@]}" "$build/bin/crop_bench" preview "$large" >"$report" 2>/dev/null
while IFS= read -r line; do echo "note: crop $line"; done <"$report"
echo -e "row\tcrop preview 50 MP\t$seconds\t$(megabytes "$peak")\t-"
rm -f "$report"

out="$data/out-crop"
rm -rf "$out" && mkdir -p "$out/ours" "$out/magick"
ours=0 ours_peak=0
timed ours ours_peak env QT_QPA_PLATFORM=offscreen "$build/bin/crop_bench" crop "$out/ours" "${inputs[@]}"
magick=0 magick_peak=0
for input in "${inputs[@]}"; do
    # The same 4:5 frame of a 4000 × 3000 photo: 2400 × 3000 from x = 800.
    timed magick magick_peak convert "$input" -auto-orient -crop 2400x3000+800+0 +repage -resize '1080x1350!' \
        -strip -quality 92 "$out/magick/$(basename "$input")"
done
echo -e "row\tcrop 10 to 1080x1350\t$ours\t$(megabytes "$ours_peak")\t$(bytes_of "$out/ours")\tImageMagick\t$magick\t$(megabytes "$magick_peak")\t$(bytes_of "$out/magick")"
rm -rf "$out"
