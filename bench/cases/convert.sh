#!/usr/bin/env bash
# 40 photos converted one file at a time to each format at the default qualities, against
# ImageMagick's convert (its own PNG settings: adaptive row filters) and the vips command-line
# tool (exactly our settings), one process per file. The formats in BENCH_PAIRED (default png)
# are also run in turn with the vips tool, three pairs, for a ratio a drifting machine moves alike.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
mapfile -t inputs < <(photo_inputs)
out="$data/out-convert"

declare -A quality=([jpeg]=92 [heic]=85 [webp]=90)
declare -A extension=([jpeg]=jpg [png]=png [heic]=heic [webp]=webp [tiff]=tif [gif]=gif [bmp]=bmp)
declare -A magick_options=([jpeg]="-quality 92" [png]=""
    [heic]="-quality 85" [webp]="-quality 90" [tiff]="-compress none" [gif]="" [bmp]="-type TrueColor")
declare -A vips_options=([jpeg]="[Q=92,optimize_coding]" [png]="[filter=up,compression=6]" [heic]="[Q=85,compression=hevc]"
    [webp]="[Q=90]" [tiff]="" [gif]="[effort=1]" [bmp]="")

for format in ${BENCH_FORMATS:-jpeg png heic webp tiff gif bmp}; do
    ext=${extension[$format]}
    rm -rf "$out" && mkdir -p "$out/ours" "$out/magick" "$out/vips"
    ours=0 ours_peak=0
    timed ours ours_peak "$build/bin/convert_bench" convert "$format" "$out/ours" "${inputs[@]}"
    [ "$format" = heic ] && echo "note: HEIC: x265 (preset fast) kept $last_cores of $(nproc) cores busy"
    first=$(ls "$out/ours" | head -n 1)
    echo "note: convert to $format: quality of the first photo (PSNR dB, SSIM): $(quality_of "${inputs[0]}" "$out/ours/$first")"
    magick=0 magick_peak=0
    for input in "${inputs[@]}"; do
        # shellcheck disable=SC2086
        timed magick magick_peak convert "$input" ${magick_options[$format]} "$out/magick/$(basename "$input" .jpg).$ext"
    done
    vipstool=0 vips_peak=0
    if [ "$format" != bmp ]; then
        for input in "${inputs[@]}"; do
            timed vipstool vips_peak vips copy "$input" "$out/vips/$(basename "$input" .jpg).$ext${vips_options[$format]}"
        done
    fi
    row="row\tconvert to $format\t$ours\t$(megabytes "$ours_peak")\t$(bytes_of "$out/ours")"
    row+="\tImageMagick\t$magick\t$(megabytes "$magick_peak")\t$(bytes_of "$out/magick")"
    [ "$format" = bmp ] || row+="\tvips tool\t$vipstool\t$(megabytes "$vips_peak")\t$(bytes_of "$out/vips")"
    echo -e "$row"
    if [ "$format" != bmp ] && [[ " ${BENCH_PAIRED-png} " == *" $format "* ]]; then
        vips_all=""
        for input in "${inputs[@]}"; do
            vips_all+="vips copy $input $out/vips/$(basename "$input" .jpg).$ext'${vips_options[$format]}'; "
        done
        paired pair "rm -rf $out/ours && mkdir $out/ours && $build/bin/convert_bench convert $format $out/ours ${inputs[*]}" \
            "rm -rf $out/vips && mkdir $out/vips && $vips_all"
        same=$(cmp -s <(cat "$out/ours"/*) <(cat "$out/vips"/*) && echo "the same bytes" || echo "other bytes")
        echo "note: convert to $format against the vips tool, ${#inputs[@]} photos, paired:" \
            "ours ${pair_ours} s, vips tool ${pair_anchor} s, median ratio ${pair_ratio} of ${BENCH_PAIRS:-3} pairs;" \
            "$(bytes_of "$out/ours") / $(bytes_of "$out/vips") bytes ($same)"
    fi
done
rm -rf "$out"
