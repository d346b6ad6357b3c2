#!/usr/bin/env bash
# UpdaterRun.sh CASE KVUPDATER KVCONTENT KVPATCHSERVER KVDUMP: the updater program run headless
# (SDL's offscreen driver) in a throw-away installation.
#   no_arguments: exit 0 at once, no file of the installation touched.
#   patch_demo: the demo installation and patch set that kvcontent writes, served by kvpatchserver;
#     the updater patches it to the server's numbers with the four notes in place and no working
#     file left, then waits for the player; SIGTERM closes it (once the worker is idle) with exit 0.
#   stop_trickle: kvpatchserver sends "vs.zip" a byte a second; SIGTERM while it trickles closes
#     the updater with exit 0 without waiting for the server, and leaves no "vs.zip" and no
#     "version.cfg".
# Exits 1 when a check fails.
set -uo pipefail
case_name="$1"
updater="$2"
content="$3"
server="$4"
dump="$5"
work="$(mktemp -d)"
server_pid=""
updater_pid=""
cleanup() {
    [ -n "$updater_pid" ] && kill -KILL "$updater_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
export SDL_VIDEODRIVER=offscreen KV_RUNTIME_DIR="$work/run"
# Waits up to 30 s for the command to succeed; false when it never did.
await() {
    for _ in $(seq 300); do
        "$@" && return 0
        read -rt 0.1 <> <(:) || true
    done
    return 1
}

# The updater in "$work/demo" against kvpatchserver serving "$work/demo-patch" (server options given).
start_updater() {
    cp "$updater" "$work/demo/KVUpdater.exe"
    "$server" --root "$work/demo-patch" --port 0 "$@" >"$work/server.out" 2>"$work/server.err" &
    server_pid=$!
    await grep -q '^kvpatchserver url=' "$work/server.out"
    line="$(head -n1 "$work/server.out")"
    if [[ ! "$line" =~ ^kvpatchserver\ url=(https://127\.0\.0\.1:[0-9]+/)\ ca=(/[^ ]+)$ ]]; then
        echo "FAIL: kvpatchserver printed [$line], stderr: $(cat "$work/server.err")"
        exit 1
    fi
    (cd "$work/demo" && KV_PATCH_URL="${BASH_REMATCH[1]}" KV_HTTP_CA_FILE="${BASH_REMATCH[2]}" \
        exec ./KVUpdater.exe 0 0 >"$work/updater.out" 2>&1) &
    updater_pid=$!
}
# SIGTERM, then the updater must be gone with exit 0.
close_updater() {
    kill -TERM "$updater_pid"
    await bash -c "! kill -0 $updater_pid 2>/dev/null" || fail "the updater did not close on SIGTERM"
    wait "$updater_pid"
    status=$?
    updater_pid=""
    [ $status -eq 0 ] || fail "the updater ended with $status: $(cat "$work/updater.out")"
}

mkdir -p "$work/inst"
case "$case_name" in
no_arguments)
    cp "$updater" "$work/inst/KVUpdater.exe"
    (cd "$work/inst" && timeout 20 ./KVUpdater.exe >"$work/out" 2>&1)
    status=$?
    [ $status -eq 0 ] || fail "no arguments gave exit $status: $(cat "$work/out")"
    [ "$(ls "$work/inst")" = "KVUpdater.exe" ] || fail "files appeared: $(ls "$work/inst")"
    ;;
patch_demo)
    "$content" "$work/demo" >/dev/null || { echo "FAIL: kvcontent could not write the installation"; exit 1; }
    "$content" --patch-set "$work/demo-patch" >/dev/null || { echo "FAIL: kvcontent could not write the patch set"; exit 1; }
    start_updater
    complete() {
        [[ "$("$dump" version "$work/demo/version.cfg")" == *": Format 1, Launcher 2, Updater 1, Client 3, Sub 1, Option 0 (complete)" ]]
    }
    await complete || fail "version.cfg: $("$dump" version "$work/demo/version.cfg"); $(cat "$work/updater.out")"
    for note in optpatch PF_1_2 Sub1 launcher; do
        [ -f "$work/demo/Data/PatchNotes/$note.txt" ] || fail "no note of $note"
    done
    await bash -c "[ -z \"\$(cd '$work/demo' && ls -d vs.zip vs.tmp ./*.zip 2>/dev/null)\" ]" || fail "working files left"
    kill -0 "$updater_pid" 2>/dev/null || fail "the updater ended by itself: $(cat "$work/updater.out")"
    close_updater
    ;;
stop_trickle)
    # An installation without "version.cfg" and a server whose version file would take ten minutes.
    mkdir -p "$work/demo" "$work/demo-patch"
    head -c 600 /dev/zero | tr '\0' 'v' >"$work/demo-patch/vs.zip"
    start_updater --trickle vs.zip
    # The download is under way once the file exists (the server has sent its headers).
    await test -e "$work/demo/vs.zip" || fail "vs.zip was never fetched: $(cat "$work/server.err")"
    started=$(date +%s%N)
    close_updater
    echo "closed $(( ($(date +%s%N) - started) / 1000000 )) ms after SIGTERM"
    [ ! -e "$work/demo/vs.zip" ] || fail "vs.zip was left"
    [ ! -e "$work/demo/version.cfg" ] || fail "version.cfg was written"
    ;;
*)
    echo "usage: UpdaterRun.sh no_arguments|patch_demo|stop_trickle KVUPDATER KVCONTENT KVPATCHSERVER KVDUMP" >&2
    exit 2
    ;;
esac

[ $failures -eq 0 ] && echo "all checks pass" && exit 0
echo "$failures checks failed"
exit 1
