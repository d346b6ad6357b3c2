#!/usr/bin/env bash
# kvserver-program-test.sh KVSERVER: two copies on system-chosen ports run side by side, each
# prints its port line, three demo logins with passwords of its own and the standing room, refuses
# bad arguments, and stops cleanly on SIGTERM; a demo server sells from the demo installation
# beside its folder and says what it sells. Exits 1 when a check fails.
set -uo pipefail
kvserver="$1"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for n in 1 2; do
    "$kvserver" --demo >"$work/out$n" 2>"$work/err$n" &
    pids+=($!)
done
# Both print their lines at once; wait up to 5 s for them (the room line comes last).
for _ in $(seq 50); do
    grep -q '^demo room' "$work/out1" 2>/dev/null && grep -q '^demo room' "$work/out2" 2>/dev/null &&
    [ "$(grep -c '^demo login' "$work/out1" 2>/dev/null)" = 3 ] &&
        [ "$(grep -c '^demo login' "$work/out2" 2>/dev/null)" = 3 ] && break
    sleep 0.1
done
for n in 1 2; do
    head -1 "$work/out$n" | grep -Eq '^kvserver auth=[1-9][0-9]* lobby=[1-9][0-9]* peer=[1-9][0-9]*$' ||
        fail "copy $n: port line: $(head -1 "$work/out$n")"
    [ "$(grep -Ec '^demo login: demo[123] [A-Za-z0-9]{12}$' "$work/out$n")" = 3 ] || fail "copy $n: demo logins"
done
# The standing room follows the logins, once.
for n in 1 2; do
    [ "$(grep -c '^demo room' "$work/out$n")" = 1 ] || fail "copy $n: demo room lines: $(grep -c '^demo room' "$work/out$n")"
    grep -A100 '^demo login' "$work/out$n" | grep -q '^demo room: Demo room (channel 2, 16 players, map 0)$' ||
        fail "copy $n: demo room line after the logins"
done
[ "$(head -1 "$work/out1")" != "$(head -1 "$work/out2")" ] || fail "both copies report the same ports"
[ "$(grep '^demo login: demo1' "$work/out1")" != "$(grep '^demo login: demo1' "$work/out2")" ] ||
    fail "both copies made the same password"

for n in 1 2; do
    kill -TERM "${pids[$((n - 1))]}"
    wait "${pids[$((n - 1))]}"
    status=$?
    [ $status -eq 0 ] || fail "copy $n: exit $status after SIGTERM"
    tail -1 "$work/out$n" | grep -q '^kvserver stopped$' || fail "copy $n: no stop line"
    [ -s "$work/err$n" ] && fail "copy $n: wrote to stderr: $(cat "$work/err$n")"
done
pids=()

# Arguments it must refuse: status 2 and the usage on stderr.
for args in "--bogus" "--items" "--auth-port" "--auth-port 70000" "--lobby-port x" "--hello-limit-ms 50" "--hello-limit-ms"; do
    # shellcheck disable=SC2086
    timeout 5 "$kvserver" $args >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 2 ] || fail "'$args': exit $status, expected 2"
    grep -q '^usage: kvserver' "$work/err" || fail "'$args': no usage line"
done

# An item table that is not there: status 1 and the reason, before any port is opened.
timeout 5 "$kvserver" --items "$work/no-items.bin" --demo >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "--items without a file: exit $status, expected 1"
grep -q '^kvserver: no item table in ' "$work/err" || fail "--items without a file: $(cat "$work/err")"
[ -s "$work/out" ] && fail "--items without a file: printed $(cat "$work/out")"

# A demo server sells the weapons of the demo installation beside its program's folder (as
# build/bin/kvserver finds build/demo) without being told, and its last line at start says so;
# without that installation the line says it sells none and why.
# The first "shop: " line a copy of the program started with --demo in the folder $1 prints.
shop_line() {
    "$1/bin/kvserver" --demo >"$work/shop-out" 2>&1 &
    local pid=$!
    for _ in $(seq 50); do
        grep -q '^shop: ' "$work/shop-out" && break
        sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    grep -m1 '^shop: ' "$work/shop-out"
}
if [ -f "${KV_TEST_DEMO_TREE:-}/Data/items.bin" ]; then
    mkdir -p "$work/tree/bin"
    cp "$kvserver" "$work/tree/bin/kvserver"
    line="$(shop_line "$work/tree")"
    [ "$line" = "shop: no weapon sold: no demo installation at $work/tree/demo/Data/items.bin (make run writes it; --items FILE names a table)" ] ||
        fail "without a demo installation: $line"
    ln -s "$KV_TEST_DEMO_TREE" "$work/tree/demo"
    line="$(shop_line "$work/tree")"
    [[ "$line" =~ ^shop:\ [1-9][0-9]*\ weapons\ from\ $work/tree/demo/Data/items.bin$ ]] ||
        fail "with the demo installation beside it: $line"
    grep -q '^demo room: ' "$work/shop-out" || fail "the demo server did not start: $(cat "$work/shop-out")"
else
    fail "no demo installation to sell from (KV_TEST_DEMO_TREE: ${KV_TEST_DEMO_TREE:-unset})"
fi

[ $failures -eq 0 ] || exit 1
echo "kvserver program: all checks passed"
