#!/usr/bin/env bash
# kvpatchserver-test.sh KVPATCHSERVER: two copies side by side on port 0, each printing its line; a
# GET through Python's urllib that trusts only the printed certificate returns a served file's bytes
# with its Content-Length; names that are not one plain file in the folder get 404; a client that
# trusts only the system's store is refused; one log line per request; after SIGTERM the port is
# closed and the certificate's folder is gone. Exits 1 when a check fails.
set -uo pipefail
server="$1"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir -p "$work/root/sub" "$work/root/Folder.zip"
head -c 70000 /dev/urandom >"$work/root/PF_1_2.zip"
echo "inside a folder" >"$work/root/sub/b"
echo "outside the root" >"$work/x"
ln -s "$work/x" "$work/root/link"
ln -s PF_1_2.zip "$work/root/inner-link"

# start NAME: runs a copy in the background, waits (at most 20 s) for its line, and sets
# url_NAME, ca_NAME and pid_NAME.
start() {
    local name="$1"
    "$server" --root "$work/root" --port 0 >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    pids+=("$pid")
    for _ in $(seq 200); do
        grep -q '^kvpatchserver url=' "$work/$name.out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        read -rt 0.1 <> <(:) || true
    done
    local line
    line="$(head -n1 "$work/$name.out")"
    if [[ ! "$line" =~ ^kvpatchserver\ url=(https://127\.0\.0\.1:[0-9]+/)\ ca=(/[^ ]+)$ ]]; then
        fail "$name printed [$line], stderr: $(cat "$work/$name.err")"
        return 1
    fi
    printf -v "url_$name" '%s' "${BASH_REMATCH[1]}"
    printf -v "ca_$name" '%s' "${BASH_REMATCH[2]}"
    printf -v "pid_$name" '%s' "$pid"
}

start one || exit 1
start two || exit 1
[ "$url_one" != "$url_two" ] || fail "both copies on $url_one"
[ "$(stat -c %a "$(dirname "$ca_one")")" = 700 ] || fail "the certificate's folder is not private"

# The client: Python's urllib for the served file (trusting only the printed certificate), then
# raw request paths through http.client, which sends them as written.
python3 - "$url_one" "$ca_one" "$url_two" "$ca_two" "$work/root/PF_1_2.zip" <<'PY' || failures=$((failures + 1))
import http.client, ssl, sys, urllib.error, urllib.parse, urllib.request
url, ca, url2, ca2, served = sys.argv[1:6]
failures = []
expected = open(served, "rb").read()
for base, cafile in ((url, ca), (url2, ca2)):
    context = ssl.create_default_context(cafile=cafile)
    with urllib.request.urlopen(base + "PF_1_2.zip", context=context, timeout=20) as reply:
        body = reply.read()
        if reply.status != 200 or body != expected:
            failures.append(f"{base}: status {reply.status}, {len(body)} bytes")
        if reply.headers.get("Content-Length") != str(len(expected)):
            failures.append(f"Content-Length {reply.headers.get('Content-Length')}")
port = urllib.parse.urlsplit(url).port
context = ssl.create_default_context(cafile=ca)
for path in ["/../x", "/sub/b", "/sub%2fb", "/%2e%2e", "/%2e%2e/x", "/%2E%2E%2Fx", "/..%5cx", "/sub\\b",
             "/link", "/inner-link", "/missing.zip", "/", "/sub", "/Folder.zip", "/PF_1_2.zip%00"]:
    connection = http.client.HTTPSConnection("127.0.0.1", port, context=context, timeout=20)
    try:
        connection.request("GET", path)
        status = connection.getresponse().status
    except (OSError, http.client.HTTPException) as error:
        status = f"no answer ({error!r})"
    connection.close()
    if status != 404:
        failures.append(f"{path}: status {status}, expected 404")
try:
    urllib.request.urlopen(url + "PF_1_2.zip", context=ssl.create_default_context(), timeout=20)
    failures.append("a client trusting only the system's store was served")
except urllib.error.URLError as error:
    if not isinstance(error.reason, ssl.SSLCertVerificationError):
        failures.append(f"the system-store client failed otherwise: {error}")
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY

# One log line per request: 1 served + 15 refused on the first copy, 1 on the second.
n_one=$(grep -c '"GET ' "$work/one.err")
n_two=$(grep -c '"GET ' "$work/two.err")
[ "$n_one" -eq 16 ] || fail "first copy logged $n_one requests, expected 16: $(cat "$work/one.err")"
[ "$n_two" -eq 1 ] || fail "second copy logged $n_two requests, expected 1"

# SIGTERM: the server ends, its port closes and the key's folder goes.
kill -TERM "$pid_one"
wait "$pid_one"
status=$?
[ $status -eq 0 ] || fail "kvpatchserver ended with $status after SIGTERM"
[ ! -e "$(dirname "$ca_one")" ] || fail "the certificate's folder stays after SIGTERM"
port_one="${url_one##*:}"
port_one="${port_one%/}"
if (exec 3<>"/dev/tcp/127.0.0.1/$port_one") 2>/dev/null; then fail "port $port_one still open"; fi
kill -INT "$pid_two"
wait "$pid_two"
[ ! -e "$(dirname "$ca_two")" ] || fail "the certificate's folder stays after SIGINT"

# Refusals at start.
"$server" --root "$work/root/PF_1_2.zip" >/dev/null 2>&1 && fail "a file was taken for the root"

[ $failures -eq 0 ] && echo "all checks pass" && exit 0
echo "$failures checks failed"
exit 1
