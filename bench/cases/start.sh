#!/usr/bin/env bash
# Cold start of kelvara to the first drawing of the orb (KELVARA_QUIT_AFTER_FIRST_PAINT ends it
# there), on a private X server with a window manager and a session bus, as a user starts it:
# not the first launch, settings in place. The target is under 300 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KELVARA_ON_DESKTOP:-}" ]; then
    status=0
    "$here/../../tests/support/with-desktop.sh" "$0" "$@" || status=$?
    [ "$status" -eq 77 ] && echo "note: start: skipped, no xvfb-run"
    exit $((status == 77 ? 0 : status))
fi
source "$here/../lib.sh"
runs=${BENCH_STARTS:-20}

scratch=$(mktemp -d)
trap 'kill "${bus_pid:-}" 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME/kelvara"
printf '{\n    "orb.onboarded": true,\n    "orb.lastBuild": 999999\n}\n' >"$XDG_CONFIG_HOME/kelvara/defaults.json"
if command -v dbus-daemon >/dev/null; then
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$scratch/bus")
    export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    bus_pid=$(sed -n 2p <<<"$bus")
fi
export KELVARA_QUIT_AFTER_FIRST_PAINT=1

# One start to warm the file cache, as a user's second start of the day would find it.
"$build/bin/kelvara" >/dev/null 2>&1
times=()
for _ in $(seq "$runs"); do
    begin=$(date +%s%N)
    "$build/bin/kelvara" >/dev/null 2>&1
    times+=($((($(date +%s%N) - begin) / 1000)))
done
seconds=0 peak=0
timed seconds peak "$build/bin/kelvara"
read -r low median high < <(printf '%s\n' "${times[@]}" | sort -n |
    awk '{v[NR]=$1} END{printf "%.1f %.1f %.1f\n", v[1]/1000, v[int((NR+1)/2)]/1000, v[NR]/1000}')
echo "note: start to the orb's first drawing: median $median ms (fastest $low, slowest $high, $runs starts, $(nproc) cores); target under 300 ms"
echo -e "row\tstart to orb shown\t$(awk -v m="$median" 'BEGIN{printf "%.3f", m/1000}')\t$(megabytes "$peak")\t-"
