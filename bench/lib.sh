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

# Runs a command, adding its wall seconds and peak memory (KB) to the totals named.
# timed <seconds var> <peak var> command...
timed() {
    local seconds_var=$1 peak_var=$2 report
    shift 2
    report=$(mktemp)
    /usr/bin/time -f '%e %M' -o "$report" "$@" >/dev/null 2>&1 || echo "  (failed: $*)" >&2
    read -r s kb < <(tail -n 1 "$report")
    rm -f "$report"
    printf -v "$seconds_var" '%s' "$(awk -v a="${!seconds_var:-0}" -v b="$s" 'BEGIN{printf "%.2f", a+b}')"
    if ((kb > ${!peak_var:-0})); then printf -v "$peak_var" '%s' "$kb"; fi
}

bytes_of() { du -sb "$1" | cut -f1; }
megabytes() { awk -v k="$1" 'BEGIN{printf "%.0f", k/1024}'; }
