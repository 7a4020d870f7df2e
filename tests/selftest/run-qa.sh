#!/usr/bin/env bash
# Runs the program's own self-test on a virtual 1920x1080 screen with no window manager, with a
# home of its own, and keeps the report. Fails when the self-test does.
#
#   run-qa.sh <kelvara> <report>
set -euo pipefail
program=$1
report=$2

if [ -z "${KELVARA_ON_DESKTOP:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "skipped: xvfb-run is not installed (Debian package xvfb)" >&2
        exit 77
    fi
    export KELVARA_ON_DESKTOP=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch"
mkdir -p "$HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# No session bus of the user's: the run stands alone.
unset DBUS_SESSION_BUS_ADDRESS

for _ in $(seq 600); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done

mkdir -p "$(dirname "$report")"
rm -f "$report"
status=0
"$program" --qa "$report" || status=$?
echo "kelvara --qa ended with status $status; report: $report"
exit "$status"
