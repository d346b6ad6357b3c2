#!/usr/bin/env bash
# kvrun KVSERVER CLIENT [ARGS...]: starts the local test servers (KVSERVER --demo, with --items
# and the installation's item table when CLIENT's folder has one beside it) on free
# loopback ports, shows the demo logins, runs CLIENT with the server's address and ports in
# KV_AUTH_HOST, KV_AUTH_PORT, KV_LOBBY_PORT and KV_PEER_PORT, stops the server by its process id
# when the client has ended, and exits with the client's status. A script, because a cmake -P
# script cannot keep a server running beside the program it starts.
#
# The server's port line and demo logins come through a pipe, never a file: the demo passwords
# are on no disk while the servers run.
#
# With KV_RUN_PATCH_SERVER (kvpatchserver) and KV_RUN_PATCH_ROOT (the patch set's folder) set, the
# patch server runs as well, and CLIENT (then the updater) gets its address in KV_PATCH_URL and
# its certificate in KV_HTTP_CA_FILE. With KV_RUN_WAIT_FOR (native paths of programs, separated by
# ':') set, the servers stay up after CLIENT has ended until no process runs any of them: the
# updater the launcher started outlives the launcher, and the client the updater started outlives
# the updater.
set -u
if [ $# -lt 2 ]; then
    echo "usage: kvrun KVSERVER CLIENT [ARGS...]" >&2
    exit 2
fi
server="$1"
shift
# The shop sells from the item table of the client's installation: Data/items.bin beside the
# program's folder (System/) or in it (the updater and the launcher sit at the top).
items=()
client_dir=$(dirname -- "$1")
for table in "$client_dir/../Data/items.bin" "$client_dir/Data/items.bin"; do
    if [ -f "$table" ]; then
        items=(--items "$table")
        break
    fi
done
# The server writes into the pipe; $! is its own process id (exec replaces the subshell).
exec {from_server}< <(exec "$server" "${items[@]}" --demo 2>&1)
pid=$!
patch_pid=""
exec {from_patch}</dev/null
stop() {
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exec {from_server}<&-
    if [ -n "$patch_pid" ]; then
        kill -TERM "$patch_pid" 2>/dev/null
        wait "$patch_pid" 2>/dev/null
    fi
    exec {from_patch}<&-
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The port line, then the three demo logins, each within 10 s; anything else is the server's
# complaint and is shown as it is.
ports="" logins=() status=0
while [ ${#logins[@]} -lt 3 ]; do
    IFS= read -r -t 10 -u "$from_server" line || { status=$?; break; }
    if [ -z "$ports" ] && [[ "$line" =~ ^kvserver\ auth=([0-9]+)\ lobby=([0-9]+)\ peer=([0-9]+)$ ]]; then
        ports="$line"
        auth="${BASH_REMATCH[1]}" lobby="${BASH_REMATCH[2]}" peer="${BASH_REMATCH[3]}"
    elif [ -n "$ports" ] && [[ "$line" == "demo login: "* ]]; then
        logins+=("$line")
    else
        echo "$line" >&2
    fi
done
if [ ${#logins[@]} -lt 3 ]; then
    if [ $status -gt 128 ]; then
        echo "kvrun: no port line and demo logins from the server within 10 s" >&2
    else
        echo "kvrun: the server did not start" >&2
    fi
    exit 1
fi
# The standing room the server opens for a new user follows the logins, then what the shop sells.
room="" shop=""
while [ -z "$shop" ] && IFS= read -r -t 10 -u "$from_server" line; do
    if [[ "$line" == "demo room: "* ]]; then
        room="$line"
    elif [[ "$line" == "shop: "* ]]; then
        shop="$line"
    else
        echo "$line" >&2
    fi
done
echo "kvrun: local test server $pid on 127.0.0.1 (auth $auth, lobby $lobby, peer $peer)"
printf '%s\n' "${logins[@]}"
[ -z "$room" ] || echo "$room"
[ -z "$shop" ] || echo "$shop"

patch_env=()
if [ -n "${KV_RUN_PATCH_SERVER:-}" ]; then
    exec {from_patch}<&- {from_patch}< <(exec "$KV_RUN_PATCH_SERVER" --root "${KV_RUN_PATCH_ROOT:?}" 2>&1)
    patch_pid=$!
    patch_line=""
    while IFS= read -r -t 10 -u "$from_patch" line; do
        if [[ "$line" =~ ^kvpatchserver\ url=([^ ]+)\ ca=(.+)$ ]]; then
            patch_line="$line"
            patch_env=(KV_PATCH_URL="${BASH_REMATCH[1]}" KV_HTTP_CA_FILE="${BASH_REMATCH[2]}")
            break
        fi
        echo "$line" >&2
    done
    if [ -z "$patch_line" ]; then
        echo "kvrun: the patch server did not start" >&2
        exit 1
    fi
    echo "kvrun: local patch server $patch_pid: ${patch_env[0]#KV_PATCH_URL=}"
fi

# True while a process runs one of the programs of the native paths in $1, separated by ':' (its
# /proc/PID/exe is the same file; compared by the shell itself, without a process per entry, so a
# busy machine is read quickly).
running() {
    local exe program
    local -a programs
    IFS=: read -r -a programs <<<"$1"
    for exe in /proc/[0-9]*/exe; do
        for program in "${programs[@]}"; do
            [ "$exe" -ef "$program" ] 2>/dev/null && return 0
        done
    done
    return 1
}

# The client does not inherit the pipes; the servers' later lines wait in them until they stop.
env KV_AUTH_HOST=127.0.0.1 KV_AUTH_PORT="$auth" KV_LOBBY_PORT="$lobby" KV_PEER_PORT="$peer" "${patch_env[@]}" \
    "$@" {from_server}<&- {from_patch}<&-
status=$?
if [ -n "${KV_RUN_WAIT_FOR:-}" ]; then
    while running "$KV_RUN_WAIT_FOR"; do sleep 0.5; done
fi
exit $status
