#!/bin/bash
# Runs the client program headless on an installation kvcontent writes, as a user would start it:
#   ProgramRun.sh PROGRAM KVCONTENT WORK MODE
# It works in a folder of its own beside WORK, removed again at its end.
# MODE sigterm: the start-up log appears, the loading thread loads the engine data (with the
#               system report), SIGTERM ends the program with 0 and the shut-down lines in order.
# MODE second:  a second start on the same installation exits 0 before touching the engine, and the
#               first logs the raise.
# MODE updater: with the updater's mutex held, a "KVUpdater.exe" run from the installation is ended
#               and one outside it is left alone.
# MODE shared:  the runtime folder is open to others (0755): each of two starts says once that a
#               second copy is not noticed and what to do, and both run side by side.
set -u
program=$1 content=$2 mode=$4

work=""

fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
    cleanup
    exit 1
}
pids=()
cleanup() {
    for p in "${pids[@]}"; do
        pkill -KILL -P "$p" 2>/dev/null  # the lock holder's sleep
        kill -KILL "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    pids=()
    [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/ProgramWait.sh"
source "$(dirname "${BASH_SOURCE[0]}")/RunFolder.sh"

# Each line in order, each after the one before.
lines_in_order() {
    local log=$1 at=0 n
    shift
    for text in "$@"; do
        n=$(grep -n -F -- "$text" "$log" | head -1 | cut -d: -f1)
        [ -n "$n" ] && [ "$n" -gt "$at" ] || { echo "missing or out of order: $text" >&2; return 1; }
        at=$n
    done
}

work=$(run_folder "$(realpath -m "$3")") && [ -n "$work" ] || fail "no folder of its own beside $3"
mkdir -p "$work/rt" && chmod 700 "$work/rt"
[ "$mode" = shared ] && chmod 755 "$work/rt"
"$content" "$work/tree" >/dev/null || fail "kvcontent could not write the installation"
cp "$program" "$work/tree/System/Korvane.exe" || fail "copy"
export KV_RUNTIME_DIR="$work/rt" SDL_VIDEODRIVER=offscreen
cd "$work/tree/System" || fail "no System folder"

if [ "$mode" = updater ]; then
    cp "$(command -v sleep)" "$work/tree/System/KVUpdater.exe" && cp "$(command -v sleep)" "$work/KVUpdater.exe" ||
        fail "copy of the stand-in updater"
    # Their output goes nowhere: the test's runner waits for every holder of its pipes. The one
    # outside starts first, so the client meets it before its own.
    "$work/KVUpdater.exe" 120 >/dev/null 2>&1 & outside=$!
    "$work/tree/System/KVUpdater.exe" 120 >/dev/null 2>&1 & inside=$!
    flock "$work/rt/KV_UPDATER.lock" sleep 120 >/dev/null 2>&1 & holder=$!
    pids+=("$inside" "$outside" "$holder")
    # The client looks at the lock once, early in its start: it must be held before the start.
    for _ in $(seq 300); do ! flock -n "$work/rt/KV_UPDATER.lock" true 2>/dev/null && break; sleep 0.1; done
    ! flock -n "$work/rt/KV_UPDATER.lock" true 2>/dev/null || fail "the lock holder did not take the updater's lock"
fi

./Korvane.exe 0 0 2>"$work/first.log" &
first=$!
pids+=("$first")
wait_for "start-up done: main loop running" "$work/first.log" "$first" || fail "the start-up did not finish"

case "$mode" in
sigterm)
    wait_for "LoadTimer Report End(ReadEngineData)" "$work/first.log" "$first" ||
        fail "the loading thread did not load the engine data"
    lines_in_order "$work/first.log" "start-up done: main loop running" "CPU Detected" \
        "LoadTimer Report Start(ReadEngineData)" "LoadTimer Report End(ReadEngineData)" || fail "the loader's lines"
    ;;
second)
    timeout 60 ./Korvane.exe 0 0 2>"$work/second.log"
    rc=$?
    [ "$rc" -eq 0 ] || fail "the second start ended with $rc"
    ! grep -q "main window opened" "$work/second.log" || fail "the second start brought up the engine"
    wait_for "another start of the client raised this window" "$work/first.log" "$first" ||
        fail "the first client did not log the raise"
    ;;
shared)
    ./Korvane.exe 0 0 2>"$work/second.log" &
    second=$!
    pids+=("$second")
    wait_for "start-up done: main loop running" "$work/second.log" "$second" ||
        fail "the second copy did not run beside the first"
    kill -0 "$first" || fail "the first copy ended"
    for log in first second; do
        [ "$(grep -c "^The runtime folder $work/rt is not a folder of this user closed to others" "$work/$log.log")" -eq 1 ] ||
            fail "the $log copy did not say once that the runtime folder is open to others"
        grep -q "two copies can run side by side. Make it private (chmod 700 $work/rt) or set KV_RUNTIME_DIR" \
            "$work/$log.log" || fail "the $log copy did not say what to do"
    done
    kill -TERM "$second"
    wait "$second" || fail "SIGTERM ended the second copy with $?"
    ;;
updater)
    for _ in $(seq 600); do kill -0 "$inside" 2>/dev/null || break; sleep 0.1; done
    ! kill -0 "$inside" 2>/dev/null || fail "the updater inside the installation still runs"
    kill -0 "$outside" 2>/dev/null || fail "the updater outside the installation was ended"
    ;;
esac

kill -TERM "$first"
wait "$first"
rc=$?
[ "$rc" -eq 0 ] || fail "SIGTERM ended the client with $rc"
lines_in_order "$work/first.log" "main window opened" "renderer created" "login mode 0" \
    "start-up done: main loop running" "main loop ended" "shut-down: options written" \
    "shut-down: screens, console, renderer, camera and sound released" "shut-down: display settings written" \
    "shut-down: sticky keys restored" "shut-down: window closed" || fail "the log lines"
[ -f "$work/tree/System/Korvane.ini" ] || fail "the options were not written"
echo "ok: $mode"
