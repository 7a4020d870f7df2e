#!/usr/bin/env bash
# The first drop after launch beside the second drop of the same process, with the engine cold
# (no warm-up: how the program ran before) and warmed (the warm-up the program now starts after
# the orb's first drawing has finished). Small photos, so that the one-time set-up is not lost in
# the conversion itself. Each process gives a pair, first over second: the note gives the median
# of the pairs' ratios, a drift of the machine's speed falling on both drops of a pair alike.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
runs=${BENCH_DROPS:-7}
"$build/bin/bench_inputs" photos "$data/small-640" 2 640 480
first=$data/small-640/photo-01.jpg
second=$data/small-640/photo-02.jpg
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for format in ${BENCH_DROP_FORMATS:-png webp tiff}; do
    for mode in cold warm; do
        walls1=() walls2=() cpus1=() cpus2=() ratios=() cpu_ratios=()
        for ((i = 0; i < runs; i++)); do
            rm -rf "$out"/* && mkdir -p "$out/o"
            read -r w1 c1 w2 c2 < <("$build/bin/first_drop_bench" "$mode" "$format" "$out/o" "$first" "$second")
            walls1+=("$w1") walls2+=("$w2") cpus1+=("$c1") cpus2+=("$c2")
            ratios+=("$(awk -v a="$w1" -v b="$w2" 'BEGIN{ printf "%.3f", (b > 0 ? a / b : 0) }')")
            cpu_ratios+=("$(awk -v a="$c1" -v b="$c2" 'BEGIN{ printf "%.3f", (b > 0 ? a / b : 0) }')")
        done
        bytes=$(bytes_of "$out/o")
        echo -e "row\tfirst drop to $format, $mode\t$(median "${walls1[@]}")\t-\t$bytes\tsecond drop\t$(median "${walls2[@]}")\t-\t$bytes"
        echo "note: drop to $format, $mode engine: first over second, median of $runs in-process pairs: wall ×$(median "${ratios[@]}"), CPU ×$(median "${cpu_ratios[@]}") (CPU seconds first $(median "${cpus1[@]}"), second $(median "${cpus2[@]}"))"
    done
done
