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

# The arguments of the scripts that drop files with the session tool:
#   <kelvara> <session_tool> <desktop_tool> <shots folder>
drop_session_arguments() {
    kelvara=${1:?kelvara}
    tool=${2:?session_tool}
    desktop_tool=${3:?desktop_tool}
    shots=${4:?shots folder}
    mkdir -p "$shots"
}

# Presses key in window (press_key <window> <key>) and makes sure it is let go: xdotool lets go of
# a key it sent to a window that went away on the press only in that window, so the server would
# hold it down and repeat it into whatever window takes the focus next.
press_key() {
    xdotool windowactivate --sync "$1" 2>/dev/null
    xdotool key --window "$1" "$2"
    xdotool keyup "$2"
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

# Waits up to <seconds> for a visible window whose name matches <pattern> and prints the first:
# await_window <seconds> <pattern>. Each look is a search of its own, so one that meets a window
# closing meanwhile (xdotool then fails on it) only looks again.
await_window() {
    local found
    for _ in $(seq $(($1 * 20))); do
        found=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n 1)
        [ -n "$found" ] && echo "$found" && return 0
        sleep 0.05
    done
    return 1
}

# A picture of the desktop in the shots folder: shot <name>.
shot() { "$desktop_tool" shot "$shots/$1.png" && echo "picture: $shots/$1.png"; }

# The program in English, in a home folder of the script's own, with a session bus of its own, the
# file manager stand-in of the session tool ($tool) up on it and the tool's inputs made in
# ~/Pictures, which inputs names. Ends the script when the stand-in or the inputs fail.
start_home_session() {
    export HOME="$scratch/home"
    unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
    export KELVARA_LANG=en
    # The flow is under test here; leak checks run with the unit tests.
    export ASAN_OPTIONS=detect_leaks=0
    mkdir -p "$HOME/.config/kelvara" "$HOME/Pictures"

    start_session_bus
    "$tool" file-manager >"$scratch/file-manager.log" 2>&1 &
    pids+=("$!")
    within 10 grep -q ready "$scratch/file-manager.log" || { fail "the file manager stand-in came up"; exit 1; }

    inputs="$HOME/Pictures"
    "$tool" inputs "$inputs" || { fail "the inputs were made"; exit 1; }
}

# Starts the program ($kelvara) past its first-run tip with the orb in the middle of the screen,
# so the ring opens as a full circle, and waits for the orb; orb is the program's process.
start_orb_in_middle() {
    cat >"$HOME/.config/kelvara/defaults.json" <<'END'
{
    "orb.onboarded": true,
    "orb.center": "{640, 400}"
}
END
    "$kelvara" >"$scratch/kelvara.log" 2>&1 &
    orb=$!
    pids+=("$orb")
    await_orb
}

# Waits for the orb's window and sets window to it; ends the script when none comes.
await_orb() {
    window=$(await_window 30 '^Kelvara$')
    [ -n "$window" ] || { fail "the orb appeared"; cat "$scratch/kelvara.log" >&2; exit 1; }
}

# Starts a drag of the files from a window of the session tool ($tool), the source's answers
# going to <log>, and carries it onto the desktop once it follows the pointer: start_drag <log>
# <files...>. Ends the script when the source or the drag does not come.
start_drag() {
    local log=$1
    shift
    "$tool" drag 40 40 200 150 "$@" >"$log" 2>&1 &
    pids+=("$!")
    await_window 30 '^drag source$' >/dev/null || { fail "the drag source appeared"; finish; }
    xdotool mousemove 140 115 mousedown 1 mousemove 150 125
    within 30 grep -qx dragging "$log" || { fail "the drag started"; finish; }
    xdotool mousemove 400 300
}

# Drags the files onto the PNG petal of the orb in the middle and holds them there, each step
# waiting for what the last one did: the drag following the pointer, the ring open, the petal
# drawn. The caller lets go (xdotool mouseup 1); the source's answers go to $scratch/drag.log.
drag_onto_png_petal() {
    # The PNG petal (0° to 60°) will stand here; the desktop's colour there before the ring opens.
    petal=(699 366)
    bare=$("$desktop_tool" pixel "${petal[@]}")
    start_drag "$scratch/drag.log" "$@"
    xdotool mousemove 642 402
    within 30 ring_open || fail "the ring opened"
    within 20 petal_drawn || fail "the PNG petal was drawn"
    xdotool mousemove "${petal[0]}" "${petal[1]}" mousemove 701 365
}
ring_open() { ! xdotool getwindowgeometry "$window" | grep -q 'Geometry: 112x112'; }
petal_drawn() { [ "$("$desktop_tool" pixel "${petal[@]}")" != "$bare" ]; }

# Ends the script: after any failure with the program's output and status 1.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "--- kelvara's output" >&2
        cat "$scratch/kelvara.log" >&2
        exit 1
    fi
    echo "all checks passed"
}
