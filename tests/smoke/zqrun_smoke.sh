#!/usr/bin/env bash
# The engine's window under a real X server: zqrun runs the game folder, a second copy started
# meanwhile must end at once and bring the first to the front, and the log must tell the whole life
# of the program. Exits 77 (skipped) without xvfb-run.
#   zqrun_smoke.sh <zqrun> <game folder>
set -u
zqrun=$1
game=$2
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" ZQRUN="$zqrun" GAME="$game"
# The real X server, not the headless driver the test presets choose.
unset SDL_VIDEODRIVER
# Under the sanitizers: what the system's D-Bus library keeps for the process is not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The first copy runs until it is told to end (SIGTERM ends the loop as closing the window does), and
# only once its log, written line by line, shows the second copy's request: how slowly either copy
# starts on a loaded machine changes nothing.
export LOG="$work/data/Vorlane Kestrin/Tavo Demo/log.zqlog"
xvfb-run -a bash -c '
    "$ZQRUN" "$GAME" > "$XDG_DATA_HOME.first" 2>&1 &
    first=$!
    # The first copy holds the single-instance guard once its socket exists; its window follows.
    for _ in $(seq 600); do
        ls "$XDG_RUNTIME_DIR"/zq-*.sock >/dev/null 2>&1 && break
        sleep 0.1
    done
    "$ZQRUN" --frames 1000 "$GAME" > "$XDG_DATA_HOME.second" 2>&1
    second=$?
    for _ in $(seq 1200); do
        grep -qF "another copy was started" "$LOG" 2>/dev/null && break
        kill -0 $first 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM $first 2>/dev/null
    wait $first
    first=$?
    echo "first copy: $first, second copy: $second"
    [ $first -eq 0 ] && [ $second -eq 1 ]
'
status=$?
cat "$work/data.first" "$work/data.second"
log="$LOG"
cat "$log" 2>/dev/null
if [ $status -ne 0 ]; then
    echo "FAILED: the copies did not end as expected"
    exit 1
fi
for line in "app init complete..." "screen mode changed" "loading complete" \
            "another copy was started" "shutdown complete..." "app destroyed"; do
    if ! grep -qF "$line" "$log"; then
        echo "FAILED: the log lacks \"$line\""
        exit 1
    fi
done
if grep -q "\]\[3\]: " "$log"; then
    echo "FAILED: the log has errors"
    exit 1
fi

# The sample level in the window: it starts and runs its frames without a script error.
rm -f "$log"
xvfb-run -a "$zqrun" --frames 100 --level house "$game" > "$work/data.level" 2>&1
status=$?
cat "$work/data.level" "$log" 2>/dev/null
if [ $status -ne 0 ] || ! grep -qF "level house shows scene hall" "$work/data.level" ||
   ! grep -qF "shutdown complete..." "$log" || grep -q "\]\[3\]: " "$log"; then
    echo "FAILED: the level house did not run cleanly"
    exit 1
fi
echo "passed"
