#!/usr/bin/env bash
# kvrun KVSERVER CLIENT [ARGS...]: starts the local test servers (KVSERVER --demo) on free
# loopback ports, shows the demo logins, runs CLIENT with the server's address and ports in
# KV_AUTH_HOST, KV_AUTH_PORT, KV_LOBBY_PORT and KV_PEER_PORT, stops the server by its process id
# when the client has ended, and exits with the client's status. A script, because a cmake -P
# script cannot keep a server running beside the program it starts.
set -u
if [ $# -lt 2 ]; then
    echo "usage: kvrun KVSERVER CLIENT [ARGS...]" >&2
    exit 2
fi
server="$1"
shift
out="$(mktemp)"
"$server" --demo >"$out" 2>&1 &
pid=$!
stop() {
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -f "$out"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

ports=""
for _ in $(seq 100); do
    if [ "$(grep -c '^demo login:' "$out")" -ge 2 ]; then
        ports="$(head -1 "$out")"
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "kvrun: the server did not start:" >&2
        cat "$out" >&2
        exit 1
    fi
    sleep 0.1
done
if ! [[ "$ports" =~ ^kvserver\ auth=([0-9]+)\ lobby=([0-9]+)\ peer=([0-9]+)$ ]]; then
    echo "kvrun: no port line from the server" >&2
    exit 1
fi
echo "kvrun: local test server $pid on 127.0.0.1 (auth ${BASH_REMATCH[1]}, lobby ${BASH_REMATCH[2]}, peer ${BASH_REMATCH[3]})"
grep '^demo login:' "$out"

KV_AUTH_HOST=127.0.0.1 KV_AUTH_PORT="${BASH_REMATCH[1]}" KV_LOBBY_PORT="${BASH_REMATCH[2]}" \
    KV_PEER_PORT="${BASH_REMATCH[3]}" "$@"
exit $?
