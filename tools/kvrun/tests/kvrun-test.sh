#!/usr/bin/env bash
# kvrun-test.sh KVRUN KVSERVER: kvrun with a stand-in client. The server is up before the
# stand-in runs (it connects to the lobby port), the stand-in sees the four settings, kvrun
# returns the stand-in's status and the server is gone afterwards.
set -uo pipefail
kvrun="$1" kvserver="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cat >"$work/standin.sh" <<'STANDIN'
#!/usr/bin/env bash
# Records what it sees, checks the lobby port answers, and ends with status 7.
{
    echo "host=${KV_AUTH_HOST:-}"
    echo "auth=${KV_AUTH_PORT:-}"
    echo "lobby=${KV_LOBBY_PORT:-}"
    echo "peer=${KV_PEER_PORT:-}"
    echo "args=$*"
    if (exec 3<>"/dev/tcp/127.0.0.1/${KV_LOBBY_PORT:-1}") 2>/dev/null; then echo "lobby=up"; fi
    echo "parent=$PPID"
} >"$1"
exit 7
STANDIN
chmod +x "$work/standin.sh"

bash "$kvrun" "$kvserver" "$work/standin.sh" "$work/seen" one two >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 7 ] || fail "kvrun returned $status, expected the stand-in's 7"
grep -q '^host=127.0.0.1$' "$work/seen" || fail "KV_AUTH_HOST: $(grep host "$work/seen")"
for key in auth lobby peer; do
    grep -Eq "^$key=[1-9][0-9]*$" "$work/seen" || fail "KV_${key^^}_PORT missing"
done
grep -q '^args=.*one two$' "$work/seen" || fail "arguments not passed on"
grep -q '^lobby=up$' "$work/seen" || fail "the server was not listening when the stand-in ran"
[ "$(grep -c '^demo login: demo[12] ' "$work/out")" = 2 ] || fail "the demo logins were not shown"
# The server's port line names the auth port the stand-in saw; no kvserver of this run remains.
auth="$(sed -n 's/^auth=//p' "$work/seen")"
grep -q "auth $auth," "$work/out" || fail "kvrun's port line disagrees with the settings"
server_pid="$(sed -n 's/^kvrun: local test server \([0-9]*\) .*/\1/p' "$work/out")"
[ -n "$server_pid" ] || fail "kvrun did not name the server's process"
[ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null && fail "the server (pid $server_pid) outlived kvrun"
bash "$kvrun" >/dev/null 2>"$work/usage"
[ $? -eq 2 ] || fail "kvrun without arguments should exit 2"

[ $failures -eq 0 ] || exit 1
echo "kvrun: all checks passed"
