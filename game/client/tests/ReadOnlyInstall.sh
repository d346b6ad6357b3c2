#!/bin/bash
# The client and kvdump on an installation the user cannot write to, as a system folder or a shared
# disk is: the client starts and loads its engine data, the packed models among them, kvdump drives
# a unit on the packed crate, and neither leaves a file behind (the packed files are extracted into
# the user's cache and gone again at their close).
#   ReadOnlyInstall.sh PROGRAM KVCONTENT KVDUMP WORK
# It works in a folder of its own beside WORK, removed again at its end.
# The tree is made read-only with chmod. Root ignores that, so as root the programs run as the
# unprivileged user (setpriv) or, where that cannot be, on a read-only bind mount of the tree in a
# mount namespace of their own (unshare). Exit 77 (skipped) only when neither is possible.
set -u
program=$(realpath "$1") content=$(realpath "$2") kvdump=$(realpath "$3") base=$(realpath -m "$4")
work="" tree=""

pids=()
cleanup() {
    for p in "${pids[@]}"; do
        kill -KILL "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    pids=()
    [ -n "$tree" ] && [ -d "$tree" ] && chmod -R u+w "$tree" 2>/dev/null
    [ -n "$work" ] && [ -d "$work/cache" ] && chmod u+w "$work/cache" 2>/dev/null
    [ -n "$work" ] && cd / && rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
    exit 1
}
skip() {
    echo "skipped: $*"
    exit 77
}

source "$(dirname "${BASH_SOURCE[0]}")/ProgramWait.sh"
source "$(dirname "${BASH_SOURCE[0]}")/RunFolder.sh"

# Every file and folder of the tree with its size and content, to tell whether anything changed.
snapshot() {
    (cd "$tree" && find . -printf '%y %p %s\n' | sort && find . -type f -exec md5sum {} + | sort)
}

work=$(run_folder "$base") && [ -n "$work" ] || fail "no folder of its own beside $base"
tree="$work/tree"
mkdir -p "$work/rt" "$work/cache" "$work/data" "$work/home" || fail "the work folders"
"$content" "$tree" >/dev/null || fail "kvcontent could not write the installation"
cp "$program" "$tree/System/Korvane.exe" || fail "copy"
printf '300 W\n200 WA\n' >"$work/drive.txt"
snapshot >"$work/before.txt"
chmod -R a-w "$tree"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    # The unprivileged user must reach the tree: a build inside a folder only root may enter (a
    # clone in a mktemp folder) takes the bind mount instead.
    if command -v setpriv >/dev/null &&
        setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$tree/System" 2>/dev/null; then
        chown 65534:65534 "$work/rt" "$work/cache" "$work/data" "$work/home" && chmod 700 "$work/rt" || fail "chown"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    elif command -v unshare >/dev/null &&
        unshare -m bash -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0"' "$tree" 2>/dev/null; then
        # The programs see the tree through the read-only mount: each enters its folder again.
        as_user=(unshare -m bash -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" &&
                 cd "$PWD" && exec "$@"' "$tree")
    else
        skip "running as root, and neither setpriv to an unprivileged user nor a read-only bind mount works here"
    fi
fi
(cd "$tree/System" && "${as_user[@]}" bash -c '! touch Written.tmp 2>/dev/null') ||
    fail "the installation is still writable for the programs"

# start_client LOG: starts the client from the installation's System folder as the unprivileged
# user, its stderr into LOG; $client holds its pid, which the exit trap ends if still running.
start_client() {
    cd "$tree/System" || fail "no System folder"
    "${as_user[@]}" ./Korvane.exe 0 0 2>"$1" &
    client=$!
    pids+=("$client")
}

export KV_RUNTIME_DIR="$work/rt" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" HOME="$work/home"
export SDL_VIDEODRIVER=offscreen
unset KV_MESSAGEBOX  # the boxes go to the log

# The client: start-up, the engine data (the explosive models come from StaticMesh\effect.fpk), and
# SIGTERM, with the settings it could not write logged as such.
start_client "$work/client.log"
wait_for "LoadTimer Report End(ReadEngineData)" "$work/client.log" "$client" ||
    fail "the client did not load its engine data"
! grep -q "\[message box\]" "$work/client.log" || fail "the client showed a box"
kill -TERM "$client"
wait "$client"
rc=$?
[ "$rc" -eq 0 ] || fail "SIGTERM ended the client with $rc"
grep -q "shut-down: options not written: access denied" "$work/client.log" ||
    fail "the options that could not be written were not logged as such"
! grep -q "shut-down: options written" "$work/client.log" || fail "the options were said to be written"
cd "$work" || fail "cd"

# kvdump: the regression scene opens the packed StandardMesh\kv_crate.smf.
"${as_user[@]}" "$kvdump" drive "$tree" CAR_Demo "$work/drive.txt" >"$work/kvdump.log" 2>&1 ||
    fail "kvdump drive did not run on the read-only installation"
grep -Eq "^step +500 " "$work/kvdump.log" || fail "kvdump drove no steps"

snapshot >"$work/after.txt"
cmp -s "$work/before.txt" "$work/after.txt" || fail "the installation changed: $(diff "$work/before.txt" "$work/after.txt" | head -5)"
# The cache holds other programs' folders too (the GL driver's): ours must be gone.
[ ! -e "$work/cache/korvane" ] || fail "left in the cache: $(find "$work/cache/korvane" | head -5)"

# The cache cannot be written either: the packed models cannot be read, and the one box the player
# gets says so and names both places, the installation's folder and the cache. Root writes into
# any folder, so on the read-only bind mount (run as root) the cache stays writable: no such run.
if [ "${as_user[0]:-}" = unshare ]; then
    echo "ok: a read-only installation starts, loads its packed files and keeps no copies (the unwritable cache needs an unprivileged user)"
    exit 0
fi
chmod a-w "$work/cache" || fail "chmod of the cache"
start_client "$work/nocache.log"
# A headless run shows its boxes on stderr as "[caption] text".
wait_for "^\[Error\] .* nor the cache " "$work/nocache.log" "$client" ||
    fail "no box said that the cache cannot be written"
kill -KILL "$client" 2>/dev/null
wait "$client" 2>/dev/null
box=$(grep "^\[Error\] .* nor the cache " "$work/nocache.log")
[ "$(printf '%s\n' "$box" | wc -l)" -eq 1 ] || fail "the cache's box came more than once: $box"
case "$box" in
*"$work/cache/"*) ;;
*) fail "the box does not name the cache $work/cache: $box" ;;
esac
case "$box" in
*"the installation folder $tree/"*) ;;
*) fail "the box does not name the installation's folder under $tree: $box" ;;
esac
case "$box" in
*"can be written"*XDG_CACHE_HOME*) ;;
*) fail "the box does not say what to do: $box" ;;
esac
chmod u+w "$work/cache"
echo "ok: a read-only installation starts, loads its packed files and keeps no copies; with the cache unwritable too the box says where"
