# Shared by the benchmark cases: inputs made once, timing of whole processes, rows for the table.
# A case prints rows as tab-separated fields:
#   row  <case>  <our seconds>  <our peak MB>  <our output bytes>  [<anchor> <seconds> <peak MB> <bytes>]...

build=${1:?}
data="$build/bench-data"
photos=${BENCH_PHOTOS:-40}
mkdir -p "$data"

# The photos every image case starts from: 12-megapixel camera-like JPEGs.
photo_inputs() {
    "$build/bin/bench_inputs" photos "$data/photos" "$photos" 4000 3000
    ls "$data/photos"/photo-*.jpg | head -n "$photos"
}

# Runs a command, adding its wall seconds and peak memory (KB) to the totals named; leaves its
# CPU seconds over its wall seconds (the cores it kept busy) in last_cores.
# timed <seconds var> <peak var> command...
timed() {
    local seconds_var=$1 peak_var=$2 report
    shift 2
    report=$(mktemp)
    /usr/bin/time -f '%e %M %U %S' -o "$report" "$@" >/dev/null 2>&1 || echo "  (failed: $*)" >&2
    read -r s kb user sys < <(tail -n 1 "$report")
    last_cores=$(awk -v u="$user" -v s="$sys" -v w="$s" 'BEGIN{ printf "%.1f", (w > 0 ? (u + s) / w : 0) }')
    rm -f "$report"
    printf -v "$seconds_var" '%s' "$(awk -v a="${!seconds_var:-0}" -v b="$s" 'BEGIN{printf "%.2f", a+b}')"
    if ((kb > ${!peak_var:-0})); then printf -v "$peak_var" '%s' "$kb"; fi
}

bytes_of() { du -sb "$1" | cut -f1; }
megabytes() { awk -v k="$1" 'BEGIN{printf "%.0f", k/1024}'; }

# Runs our command and an anchor's in turn, three pairs (BENCH_PAIRS), so a drift of the
# machine's speed falls on both alike. Sets <prefix>_ours and <prefix>_anchor (median wall
# seconds), <prefix>_ours_peak and <prefix>_anchor_peak (KB), <prefix>_ratio (the median of the
# pairs' ratios) and <prefix>_cores (our CPU seconds over wall seconds: the cores we kept busy).
# paired <prefix> '<our command>' '<anchor command>'   (each run through sh -c)
paired() {
    local prefix=$1 ours_cmd=$2 anchor_cmd=$3 pairs=${BENCH_PAIRS:-3} report i
    local -a ours=() anchor=() ratios=() cores=()
    local ours_peak=0 anchor_peak=0
    report=$(mktemp)
    for ((i = 0; i < pairs; i++)); do
        /usr/bin/time -f '%e %M %U %S' -o "$report" sh -c "$ours_cmd" >/dev/null 2>&1 || echo "  (failed: $ours_cmd)" >&2
        read -r s kb user sys < <(tail -n 1 "$report")
        ours+=("$s")
        cores+=("$(awk -v u="$user" -v s="$sys" -v w="$s" 'BEGIN{ printf "%.1f", (w > 0 ? (u + s) / w : 0) }')")
        ((kb > ours_peak)) && ours_peak=$kb
        /usr/bin/time -f '%e %M' -o "$report" sh -c "$anchor_cmd" >/dev/null 2>&1 || echo "  (failed: $anchor_cmd)" >&2
        read -r a kb < <(tail -n 1 "$report")
        anchor+=("$a")
        ((kb > anchor_peak)) && anchor_peak=$kb
        ratios+=("$(awk -v a="$s" -v b="$a" 'BEGIN{ printf "%.3f", (b > 0 ? a / b : 0) }')")
    done
    rm -f "$report"
    printf -v "${prefix}_ours" '%s' "$(median "${ours[@]}")"
    printf -v "${prefix}_anchor" '%s' "$(median "${anchor[@]}")"
    printf -v "${prefix}_ratio" '%s' "$(median "${ratios[@]}")"
    printf -v "${prefix}_cores" '%s' "$(median "${cores[@]}")"
    printf -v "${prefix}_ours_peak" '%s' "$ours_peak"
    printf -v "${prefix}_anchor_peak" '%s' "$anchor_peak"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# PSNR (dB) and SSIM of an output against its source, both decoded: "<psnr> <ssim>".
quality_of() { "$build/bin/bench_inputs" quality "$1" "$2"; }
