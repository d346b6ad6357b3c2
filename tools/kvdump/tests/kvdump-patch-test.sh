#!/usr/bin/env bash
# kvdump-patch-test.sh KVCONTENT KVPATCHSERVER KVDUMP: a fresh demo installation and its patch set,
# both written by kvcontent; kvpatchserver serves the set over HTTPS; `kvdump patch` brings the
# installation up to it: exit 0, "Complete!", "version.cfg" at Launcher 2, Client 3, Sub 1, the
# four notes in place and no working file left, one request per file. A second run asks only for
# "vs.zip". A client that does not trust the server fails with 5100 and changes nothing.
# Exits 1 when a check fails.
set -uo pipefail
content="$1"
server="$2"
dump="$3"
work="$(mktemp -d)"
server_pid=""
cleanup() {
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

"$content" "$work/demo" >/dev/null || { echo "FAIL: kvcontent could not write the installation"; exit 1; }
"$content" --patch-set "$work/demo-patch" || { echo "FAIL: kvcontent could not write the patch set"; exit 1; }

"$server" --root "$work/demo-patch" --port 0 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 200); do
    grep -q '^kvpatchserver url=' "$work/server.out" 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || break
    read -rt 0.1 <> <(:) || true
done
line="$(head -n1 "$work/server.out")"
if [[ ! "$line" =~ ^kvpatchserver\ url=(https://127\.0\.0\.1:[0-9]+/)\ ca=(/[^ ]+)$ ]]; then
    echo "FAIL: kvpatchserver printed [$line], stderr: $(cat "$work/server.err")"
    exit 1
fi
url="${BASH_REMATCH[1]}"
ca="${BASH_REMATCH[2]}"
requests() { grep -c '"GET ' "$work/server.err"; }

# Not trusted: the system's store alone does not know the server's certificate.
KV_PATCH_URL="$url" KV_HTTP_CA_FILE=/nonexistent-ca.pem "$dump" patch "$work/demo" >"$work/untrusted.out" 2>&1
status=$?
[ $status -eq 1 ] || fail "an untrusted server gave exit $status: $(cat "$work/untrusted.out")"
grep -qx -- '- Cannot get a file \[vs.zip\] !' "$work/untrusted.out" || fail "untrusted: $(cat "$work/untrusted.out")"
grep -qx 'result: 5100 Cannot download a target file!' "$work/untrusted.out" || fail "untrusted: no 5100"
[ "$(requests)" -eq 0 ] || fail "the untrusted run reached the server"

KV_PATCH_URL="$url" KV_HTTP_CA_FILE="$ca" "$dump" patch "$work/demo" >"$work/run.out" 2>&1
status=$?
cat "$work/run.out"
[ $status -eq 0 ] || fail "kvdump patch ended with $status"
expected_texts='- Data\PatchNotes\optpatch.txt
- vs.tmp
- Data\PatchNotes\PF_1_2.txt
- Data\PatchNotes\Sub1.txt'
[ "$(grep '^- ' "$work/run.out")" = "$expected_texts" ] || fail "status texts: $(grep '^- ' "$work/run.out")"
grep -qx 'result: 1 Complete!' "$work/run.out" || fail "no Complete!"
version="$("$dump" version "$work/demo/version.cfg")"
[[ "$version" == *": Format 1, Launcher 2, Updater 1, Client 3, Sub 1, Option 0 (complete)" ]] ||
    fail "version.cfg: $version"
for note in optpatch PF_1_2 Sub1 launcher; do
    [ -f "$work/demo/Data/PatchNotes/$note.txt" ] || fail "no note of $note"
done
left="$(cd "$work/demo" && ls -d vs.zip vs.tmp ./*.zip 2>/dev/null)"
[ -z "$left" ] || fail "working files left: $left"
[ "$(requests)" -eq 5 ] || fail "$(requests) requests, expected 5: $(cat "$work/server.err")"
for file in vs.zip optpatch.zip PF_1_2.zip Sub1.zip launcher.zip; do
    grep -q "\"GET /$file " "$work/server.err" || fail "no request for $file"
done

# Up to date: only the server's version file is asked for. The folder given relative this time.
(cd "$work" && KV_PATCH_URL="$url" KV_HTTP_CA_FILE="$ca" "$dump" patch demo >"$work/again.out" 2>&1)
status=$?
[ $status -eq 0 ] || fail "the second run ended with $status: $(cat "$work/again.out")"
[ "$(requests)" -eq 6 ] || fail "the second run made $(($(requests) - 5)) requests, expected 1"
expected_head="patch $(printf 'Z:%s' "$work/demo" | tr / '\\'): "
[[ "$(head -n1 "$work/again.out")" == "$expected_head"* ]] || fail "the relative folder: $(head -n1 "$work/again.out")"
grep -qx 'result: 1 Complete!' "$work/again.out" || fail "the second run: $(cat "$work/again.out")"

[ $failures -eq 0 ] && echo "all checks pass" && exit 0
echo "$failures checks failed"
exit 1
