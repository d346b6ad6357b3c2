#!/usr/bin/env bash
# kvrun-test.sh KVRUN KVSERVER: kvrun with a stand-in client. The server is up before the
# stand-in runs (it connects to the lobby port), the stand-in sees the four settings, no file
# holds a demo password while the servers run, kvrun returns the stand-in's status and the
# server is gone afterwards.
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
# Records what it sees, checks the lobby port answers, copies every file that kvrun and the
# server hold open and every file of the temporary folder into the folder $2 (for the test to
# search for the passwords once it knows them), and ends with status 7.
{
    echo "host=${KV_AUTH_HOST:-}"
    echo "auth=${KV_AUTH_PORT:-}"
    echo "lobby=${KV_LOBBY_PORT:-}"
    echo "peer=${KV_PEER_PORT:-}"
    echo "args=${*:3}"
    if (exec 3<>"/dev/tcp/127.0.0.1/${KV_LOBBY_PORT:-1}") 2>/dev/null; then echo "lobby=up"; fi
    echo "parent=$PPID"
    n=0
    for pid in $PPID $(ps -o pid= --ppid "$PPID"); do
        [ "$pid" = $$ ] && continue
        echo "watched=$pid"
        for fd in /proc/"$pid"/fd/*; do
            file="$(readlink "$fd")"
            [ -f "$file" ] || continue
            n=$((n + 1))
            cp "$file" "$2/open-$n" 2>/dev/null
        done
    done
    for file in "${TMPDIR:-/tmp}"/* "${TMPDIR:-/tmp}"/.[!.]*; do
        [ -f "$file" ] || continue
        echo "temporary=$file"
        n=$((n + 1))
        cp "$file" "$2/temporary-$n" 2>/dev/null
    done
} >"$1"
exit 7
STANDIN
chmod +x "$work/standin.sh"

# As `make run` shows it: kvrun's output goes to a pipe (a terminal there), its temporary folder
# is one of the test's own.
mkdir "$work/copies" "$work/tmp"
TMPDIR="$work/tmp" bash "$kvrun" "$kvserver" "$work/standin.sh" "$work/seen" "$work/copies" one two \
    2>"$work/err" | cat >"$work/out"
status=${PIPESTATUS[0]}
[ $status -eq 7 ] || fail "kvrun returned $status, expected the stand-in's 7"
grep -q '^host=127.0.0.1$' "$work/seen" || fail "KV_AUTH_HOST: $(grep host "$work/seen")"
for key in auth lobby peer; do
    grep -Eq "^$key=[1-9][0-9]*$" "$work/seen" || fail "KV_${key^^}_PORT missing"
done
grep -q '^args=.*one two$' "$work/seen" || fail "arguments not passed on"
grep -q '^lobby=up$' "$work/seen" || fail "the server was not listening when the stand-in ran"
[ "$(grep -c '^demo login: demo[123] ' "$work/out")" = 3 ] || fail "the demo logins were not shown"
grep -q '^demo room: Demo room ' "$work/out" || fail "the standing room was not shown"
grep -q '^shop: ' "$work/out" || fail "what the shop sells was not shown"
# While the servers ran, no file they or kvrun held open, and none in the temporary folder, held a
# password; the stand-in looked at kvrun and the server both.
[ "$(grep -c '^watched=' "$work/seen")" = 2 ] || fail "the stand-in did not find kvrun and the server"
grep '^temporary=' "$work/seen" && fail "kvrun left files in the temporary folder"
for password in $(sed -n 's/^demo login: demo[123] //p' "$work/out"); do
    grep -rlF -- "$password" "$work/copies" && fail "a file held a demo password while the servers ran"
done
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
