# Sourced by the scripts that run the program on a desktop of its own: a scratch folder that goes
# at the end together with every process listed in pids, a session bus of the script's own,
# check and fail, which count the failures, within, which waits for a state, and what every such
# script does with the orb. The
# script logs the program to $scratch/kelvara.log and sets desktop_tool and shots.

scratch=$(mktemp -d)
failures=0
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
check() { # check <what> <command...>
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# A session bus of the script's own, for everything started after this.
start_session_bus() {
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$scratch/bus")
    export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    DBUS_SESSION_BUS_PID=$(sed -n 2p <<<"$bus")
}

# Waits up to <seconds> for a command to succeed: within <seconds> <command...>.
within() {
    local tries=$(($1 * 20))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
    "$@"
}

# A picture of the desktop in the shots folder: shot <name>.
shot() { "$desktop_tool" shot "$shots/$1.png" && echo "picture: $shots/$1.png"; }

# Waits for the orb's window and sets window to it; ends the script when none comes.
await_orb() {
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kelvara$' | head -n 1)
    [ -n "$window" ] || { fail "the orb appeared"; cat "$scratch/kelvara.log" >&2; exit 1; }
    sleep 0.5
}

# Ends the script: after any failure with the program's output and status 1.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "--- kelvara's output" >&2
        cat "$scratch/kelvara.log" >&2
        exit 1
    fi
    echo "all checks passed"
}
