#!/usr/bin/env bash
# LauncherRun.sh CASE KVLAUNCHER KVUPDATER PROBE KVCONTENT KVPATCHSERVER KVDUMP: the launcher
# program run headless (SDL's offscreen driver) on an installation of the demo's version file and
# the demo patch set that kvcontent writes, served by kvpatchserver, each case with a runtime
# folder of its own (the patch programs need nothing else of the installation). PROBE
# (the process tests' probe, which writes its arguments, folder and descriptors) stands in for
# "KVUpdater.exe", except in the chain, where the real updater runs and the probe is the client.
#   second_instance: a launcher started while another holds "KV_LAUNCHER" ends at once with 0,
#     touches nothing and starts nothing; the first keeps running.
#   no_arguments: the launcher fetches "updater.zip", writes Updater 2, starts the updater once
#     with "0 0" from the root with no descriptor above 2, and ends with 0.
#   quoted_arguments: arguments with quotes and blanks reach the updater unchanged.
#   cancel_during_updater: SIGTERM (the window's close) while "updater.zip" comes slowly ends the
#     launcher with 0 once its worker is idle: no partial file, no new numbers, nothing started.
#   lock_after_end: the launcher has ended and the updater it started still runs: the lock is
#     free, so a new launcher could start (the updater did not inherit it).
#   chain: launcher, then the real updater, which patches to the server's numbers and waits with
#     "0 0" on its command line; SIGTERM closes it with 0.
# Exits 1 when a check fails.
set -uo pipefail
case_name="$1"
launcher="$2"
updater="$3"
probe="$4"
content="$5"
server="$6"
dump="$7"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    [ -n "${server_pid:-}" ] && kill -TERM "$server_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
export SDL_VIDEODRIVER=offscreen KV_RUNTIME_DIR="$work/run" KV_SPAWN_PROBE_OUT="$work/probe.txt"
mkdir -m 700 "$work/run"
# Waits up to 30 s for the command to succeed; false when it never did.
await() {
    for _ in $(seq 300); do
        "$@" && return 0
        read -rt 0.1 <> <(:) || true
    done
    return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
version() { "$dump" version "$work/demo/version.cfg"; }
lock_free() { flock -n "$work/run/KV_LAUNCHER.lock" true; }
# Whether a process holds the lock, read from /proc/locks without taking it (a probe that took the
# lock could make a launcher starting at that moment believe another one runs).
lock_held() {
    local inode
    inode="$(stat -c %i "$work/run/KV_LAUNCHER.lock" 2>/dev/null)" || return 1
    grep -q "FLOCK .*:$inode " /proc/locks
}

# The installation with the launcher at its root, and the patch server on the patch set (extra
# arguments go to the server); sets url and ca.
install() {
    "$content" --seeds VersionFile "$work/demo" >/dev/null || { echo "FAIL: kvcontent could not write version.cfg"; exit 1; }
    "$content" --patch-set "$work/demo-patch" >/dev/null || { echo "FAIL: kvcontent could not write the patch set"; exit 1; }
    cp "$launcher" "$work/demo/KVLauncher.exe"
    cp "$probe" "$work/demo/KVUpdater.exe"
    "$server" --root "$work/demo-patch" --port 0 "$@" >"$work/server.out" 2>"$work/server.err" &
    server_pid=$!
    await grep -q '^kvpatchserver url=' "$work/server.out"
    local line
    line="$(head -n1 "$work/server.out")"
    if [[ ! "$line" =~ ^kvpatchserver\ url=(https://127\.0\.0\.1:[0-9]+/)\ ca=(/[^ ]+)$ ]]; then
        echo "FAIL: kvpatchserver printed [$line], stderr: $(cat "$work/server.err")"
        exit 1
    fi
    url="${BASH_REMATCH[1]}" ca="${BASH_REMATCH[2]}"
    before="$(version)"
}

# Starts the launcher in the installation with the given arguments; sets launcher_pid.
start_launcher() {
    (cd "$work/demo" && KV_PATCH_URL="$url" KV_HTTP_CA_FILE="$ca" exec ./KVLauncher.exe "$@" >>"$work/launcher.out" 2>&1) &
    launcher_pid=$!
    pids+=("$launcher_pid")
}

# Waits for the launcher to end by itself and checks its status.
expect_launcher_ends() {
    await gone "$launcher_pid" || fail "the launcher did not end: $(cat "$work/launcher.out")"
    wait "$launcher_pid"
    local status=$?
    [ $status -eq 0 ] || fail "the launcher ended with $status: $(cat "$work/launcher.out")"
}

# The probe's record: argv[0] the root's KVUpdater.exe, then the arguments given, the root as
# its folder and no descriptor above 2.
expect_updater_args() {
    await test -f "$work/probe.txt" || { fail "the updater was not started: $(cat "$work/launcher.out")"; return; }
    local expected=("arg:$work/demo/KVUpdater.exe")
    for arg in "$@"; do expected+=("arg:$arg"); done
    expected+=("cwd:$work/demo")
    local i=0
    while IFS= read -r line; do
        if [ $i -lt ${#expected[@]} ]; then
            [ "$line" = "${expected[$i]}" ] || fail "probe line $i: [$line], not [${expected[$i]}]"
        elif [[ ! "$line" =~ ^fd:[012]$ ]]; then
            fail "the updater got [$line]"
        fi
        i=$((i + 1))
    done <"$work/probe.txt"
    [ $i -ge ${#expected[@]} ] || fail "the probe wrote only $i lines"
}

expect_updater_step_done() {
    [[ "$(version)" == *": Format 1, Launcher 1, Updater 2, Client 1, Sub 0, Option 0 (complete)" ]] ||
        fail "version.cfg: $(version)"
    [ -f "$work/demo/Data/PatchNotes/updater.txt" ] || fail "the updater's files were not unpacked"
    [ ! -e "$work/demo/updater.zip" ] && [ ! -e "$work/demo/vs.zip" ] || fail "working files left"
}

case "$case_name" in
second_instance)
    install
    # The first fails at once (no patch server named) and waits for the player with the lock held.
    (cd "$work/demo" && exec ./KVLauncher.exe >"$work/first.out" 2>&1) &
    first_pid=$!
    pids+=("$first_pid")
    await lock_held || fail "the first launcher took no lock"
    start_launcher
    await gone "$launcher_pid" || fail "the second launcher kept running"
    wait "$launcher_pid"
    status=$?
    [ $status -eq 0 ] || fail "the second launcher ended with $status: $(cat "$work/launcher.out")"
    [ "$(version)" = "$before" ] || fail "version.cfg changed: $(version)"
    [ ! -e "$work/probe.txt" ] || fail "an updater was started"
    grep -q 'updater.zip\|vs.zip' "$work/server.err" && fail "the second launcher asked the server"
    kill -0 "$first_pid" 2>/dev/null || fail "the first launcher ended: $(cat "$work/first.out")"
    kill -TERM "$first_pid"
    await gone "$first_pid" || fail "the first launcher did not close on SIGTERM"
    wait "$first_pid"
    status=$?
    [ $status -eq 0 ] || fail "the first launcher ended with $status"
    [ ! -e "$work/probe.txt" ] || fail "a failed run started the updater"
    ;;
no_arguments)
    install
    start_launcher
    expect_launcher_ends
    expect_updater_args 0 0
    expect_updater_step_done
    ;;
quoted_arguments)
    install
    start_launcher 1 "two words" 'C:\Program Files\x' '"quoted"' ''
    expect_launcher_ends
    expect_updater_args 1 "two words" 'C:\Program Files\x' '"quoted"' ''
    ;;
cancel_during_updater)
    install --throttle updater.zip
    # Large enough that its download outlasts the close by far (300 pieces, 50 ms apart).
    head -c 307200 /dev/urandom >"$work/demo-patch/updater.zip"
    start_launcher
    await grep -q 'GET /updater.zip' "$work/server.err" || fail "updater.zip was never asked for"
    kill -TERM "$launcher_pid"
    await gone "$launcher_pid" || fail "the launcher did not close on SIGTERM"
    wait "$launcher_pid"
    status=$?
    [ $status -eq 0 ] || fail "the launcher ended with $status: $(cat "$work/launcher.out")"
    [ -z "$(cd "$work/demo" && ls -d ./*.zip ./*.tmp 2>/dev/null)" ] || fail "files left: $(ls "$work/demo")"
    [ "$(version)" = "$before" ] || fail "version.cfg changed: $(version)"
    [ ! -e "$work/probe.txt" ] || fail "a cancelled run started the updater"
    ;;
lock_after_end)
    install
    # An updater that stays until told to go.
    printf '#!/bin/sh\necho $$ >"%s"\nwhile [ ! -e "%s" ]; do sleep 0.1; done\n' "$work/updater.pid" "$work/go" \
        >"$work/demo/KVUpdater.exe"
    chmod 755 "$work/demo/KVUpdater.exe"
    start_launcher
    expect_launcher_ends
    await test -s "$work/updater.pid" || fail "the updater was not started"
    updater_pid="$(cat "$work/updater.pid" 2>/dev/null)"
    [ -n "$updater_pid" ] && pids+=("$updater_pid")
    kill -0 "$updater_pid" 2>/dev/null || fail "the updater is not running"
    lock_free || fail "KV_LAUNCHER is still held while the updater runs"
    touch "$work/go"
    ;;
chain)
    install
    cp "$updater" "$work/demo/KVUpdater.exe"
    mkdir -p "$work/demo/System"
    cp "$probe" "$work/demo/System/Korvane.exe"
    start_launcher
    expect_launcher_ends
    complete() {
        [[ "$(version)" == *": Format 1, Launcher 2, Updater 2, Client 3, Sub 1, Option 0 (complete)" ]]
    }
    await complete || fail "version.cfg: $(version); $(cat "$work/launcher.out")"
    for note in updater optpatch PF_1_2 Sub1 launcher; do
        [ -f "$work/demo/Data/PatchNotes/$note.txt" ] || fail "no note of $note"
    done
    updater_pid="$(pgrep -f -x "$work/demo/KVUpdater.exe 0 0" | head -n1)"
    [ -n "$updater_pid" ] || fail "no updater runs with \"0 0\": $(pgrep -a -f KVUpdater)"
    if [ -n "$updater_pid" ]; then
        pids+=("$updater_pid")
        kill -TERM "$updater_pid"
        await gone "$updater_pid" || fail "the updater did not close on SIGTERM"
    fi
    [ ! -e "$work/probe.txt" ] || fail "the client started without the start button"
    ;;
*)
    echo "usage: LauncherRun.sh second_instance|no_arguments|quoted_arguments|cancel_during_updater|lock_after_end|chain" \
        "KVLAUNCHER KVUPDATER PROBE KVCONTENT KVPATCHSERVER KVDUMP" >&2
    exit 2
    ;;
esac

[ $failures -eq 0 ] && echo "all checks pass" && exit 0
echo "$failures checks failed"
exit 1
