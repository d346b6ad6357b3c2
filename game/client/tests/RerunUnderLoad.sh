#!/bin/bash
# Reruns the client-entry and frame cases under load, so a reviewer can see that none of them hangs
# or fails when the machine is busy (not a ctest case: it runs ctest itself).
#   RerunUnderLoad.sh BUILD [ROUNDS [JOBS]]
# BUILD is a configured build tree with the test programs built (`ninja -C BUILD kv_comma_locale
# game_client_entry_tests game_client_tests game_client_units_tests game_app_tests`). Each of ROUNDS rounds (20) runs
# the cases with ctest at JOBS (8) in parallel while a full build of the project runs beside them
# in a scratch tree (ccache off, so it really compiles; started again whenever it ends). Every round
# is bounded in time. Prints one line per round and the count that passed; exits 0 only when every
# round passed. Logs of failed rounds stay in BUILD/rerun-under-load/. Build nothing in BUILD while
# it runs: ctest lists the cases of every test program there at each round.
# Environment:
#   KV_RERUN_CPUS       a taskset CPU list (e.g. 2-7) for the cases and the build beside them
#   KV_RERUN_LOAD_JOBS  the jobs of the build beside them (8)
#   KV_RERUN_LABELS     the ctest label regex of the cases (the client, its entry, its units and
#                       the frame function)
#   KV_RERUN_ROUND_LIMIT seconds one round may take before it counts as hung (900)
set -u
build=${1:?usage: RerunUnderLoad.sh BUILD [ROUNDS [JOBS]]}
rounds=${2:-20}
jobs=${3:-8}
cpus=${KV_RERUN_CPUS:-}
load_jobs=${KV_RERUN_LOAD_JOBS:-8}
labels=${KV_RERUN_LABELS:-'^game_(client|client_entry|client_units|app)$'}
round_limit=${KV_RERUN_ROUND_LIMIT:-900}
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "$build" && pwd) || exit 2
logs="$build/rerun-under-load"
scratch=$(mktemp -d /tmp/kv-rerun-load-XXXXXX)
mkdir -p "$logs"

pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")

load_pid=
cleanup() {
    # The build beside runs in its own process group, started here: end that group only.
    if [ -n "$load_pid" ]; then
        kill -TERM -- "-$load_pid" 2>/dev/null
        wait "$load_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

count=$(cd "$build" && ctest -N -L "$labels" | sed -n 's/^Total Tests: //p')
[ "${count:-0}" -gt 0 ] || { echo "no cases match the labels $labels in $build" >&2; exit 2; }

echo "configuring the build beside the cases in $scratch"
"${pin[@]}" cmake -S "$source_dir" -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=g++-12 -DCMAKE_C_COMPILER=gcc-12 >"$scratch.configure.log" 2>&1 ||
    { cat "$scratch.configure.log" >&2; rm -f "$scratch.configure.log"; exit 2; }
rm -f "$scratch.configure.log"
setsid bash -c '
    while :; do
        CCACHE_DISABLE=1 "$@" ninja -C "'"$scratch"'" -j'"$load_jobs"' >/dev/null 2>&1
        ninja -C "'"$scratch"'" -t clean >/dev/null 2>&1
    done' load "${pin[@]}" &
load_pid=$!

echo "$rounds rounds of $count cases at -j$jobs${cpus:+ on CPUs $cpus}, a build at -j$load_jobs beside them"
passed=0
for round in $(seq "$rounds"); do
    log="$logs/round-$round.log"
    start=$(date +%s)
    (cd "$build" && timeout --kill-after=30 "$round_limit" "${pin[@]}" \
        ctest -j"$jobs" -L "$labels" --output-on-failure) >"$log" 2>&1
    rc=$?
    took=$(($(date +%s) - start))
    summary=$(grep -E "tests passed" "$log" | tail -1)
    if [ $rc -eq 0 ]; then
        passed=$((passed + 1))
        echo "round $round: passed in ${took}s ($summary)"
        rm -f "$log"
    elif [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
        echo "round $round: HUNG, ended after ${took}s; log in $log"
    else
        echo "round $round: FAILED in ${took}s ($summary); log in $log"
        grep -E "^\s*[0-9]+ - |\(Timeout\)|\(Failed\)|\(Subprocess aborted\)" "$log" | sed 's/^/    /'
    fi
done
echo "$passed of $rounds rounds passed"
[ "$passed" -eq "$rounds" ]
