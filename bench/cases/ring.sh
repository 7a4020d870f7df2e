#!/usr/bin/env bash
# A drag from another program entering the orb, on a plain X11 desktop (Xvfb and openbox, no
# compositor): from the pointer entering the orb to the ring's first pixels on screen, and to the
# ring fully open, as a grab of the screen sees them (orb_ring_bench). Ordinary files dragged by
# the tests' session tool over XDND: a 1 MB JPEG, a 6 MP JPEG and a small PDF. The target: first
# pixels within 100 ms. The ring opens on a spring of about a second: fully open is mostly that.
set -euo pipefail
if [ -z "${KELVARA_ON_DESKTOP:-}" ]; then
    source "$(dirname "$0")/../lib.sh"
    "$build/bin/bench_inputs" photos "$data/ring-1mb" 1 2200 1650
    "$build/bin/bench_inputs" photos "$data/ring-6mp" 1 3000 2000
    [ -f "$data/ring.pdf" ] || "$build/bin/bench_inputs" text-pdf "$data/ring.pdf" 2
    exec "$(dirname "$0")/../../tests/support/with-desktop.sh" bash "$0" "$build"
fi

# As the desktop tests run: a failed step is counted, not fatal (session.sh).
set +e
build=$(cd "$1" && pwd)
data="$build/bench-data"
# BENCH_RING_PROGRAM: another build of the program beside this one, to compare.
kelvara=${BENCH_RING_PROGRAM:-$build/bin/kelvara}
tool="$build/bin/session_tool"
desktop_tool="$build/bin/desktop_tool"
source "$(dirname "$0")/../../tests/support/session.sh"
start_home_session
start_orb_in_middle
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
collapsed() { xdotool getwindowgeometry "$window" | grep -q 'Geometry: 112x112'; }

# One drag of the file from the session tool's window: held beside the orb, then onto its centre
# while the screen is watched; away again, and let go beside the orb. Sets first and open (ms).
drag_once() {
    local log="$scratch/drag-$RANDOM.log" timing
    start_drag "$log" "$1"
    xdotool mousemove 420 310
    timing=$("$build/bin/orb_ring_bench" 640 400 10 2>>"${BENCH_RING_TRACE_LOG:-/dev/null}" || true)
    read -r first petals open <<<"$timing"
    xdotool mousemove 900 700 mousemove 910 705
    within 10 collapsed || fail "the ring closed once the drag left the orb"
    xdotool mouseup 1
    within 20 grep -qx none "$log" || fail "the drag beside the orb ended"
}

# A fresh program for each file: its first drag pays for what is set up once, as a user's first
# drag after a launch does; a second drag follows. Dragged a moment (BENCH_RING_SETTLE seconds,
# default 2) after the orb shows.
starts=${BENCH_RING_STARTS:-5}
for entry in "1 MB JPEG:$data/ring-1mb/photo-01.jpg" "6 MP JPEG:$data/ring-6mp/photo-01.jpg" \
    "small PDF:$data/ring.pdf"; do
    name=${entry%%:*} file=${entry#*:}
    firsts=() petal_times=() opens=() seconds=()
    for ((i = 0; i < starts; i++)); do
        if ((i > 0)); then
            kill "$orb" && wait "$orb" 2>/dev/null || true
            "$kelvara" >>"$scratch/kelvara.log" 2>&1 &
            orb=$!
            pids+=("$orb")
            await_orb
        fi
        sleep "${BENCH_RING_SETTLE:-2}"
        drag_once "$file"
        firsts+=("$first") petal_times+=("$petals") opens+=("$open")
        drag_once "$file"
        seconds+=("$first")
    done
    echo "note: ring opening, $name ($(stat -c %s "$file") bytes), first drag of $starts fresh starts: first" \
        "pixels median $(median "${firsts[@]}") ms (${firsts[*]}), petals median $(median "${petal_times[@]}") ms" \
        "(${petal_times[*]}), fully open median $(median "${opens[@]}") ms (${opens[*]}); the second drag's" \
        "first pixels median $(median "${seconds[@]}") ms (${seconds[*]})"
done
[ "$failures" -eq 0 ] || finish
exit 0
