# Sourced by the scripts that run the program on a desktop of its own: a scratch folder that goes
# at the end together with every process listed in pids, a session bus of the script's own, and
# check and fail, which count the failures.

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
