#!/usr/bin/env bash
# tool-exits-test.sh KVDUMP KVPACK KVWM: the developer tools' exit codes and messages over a table
# of inputs they must refuse loudly (and a few they must accept). Exits 1 when any row fails.
set -uo pipefail
kvdump="$1" kvpack="$2" kvwm="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Inputs, made here: a two-row airfoil table, the same cut inside its second row, noise, text.
printf '0 0.0 0.008 0\n10 0.9 0.012 0\n' >"$work/good.afl"
printf '0 0.0 0.008 0\n10 0.9' >"$work/cut.afl"
: >"$work/empty"
printf '\x8f\x00\x13\xfe\x7a\x42\x00\x00\x99\x01\xc3\x5d\xee\x10\x2a\x80%.0s' {1..16} >"$work/noise.bin"
printf 'These are plain words,\nnot an export of any kind.\n' >"$work/words.txt"
mkdir -p "$work/folder"
# A stored mesh node whose face count is 2147483647, alone and inside a character and a part mesh,
# for the readers on a pipe: a pipe cannot tell its size, so only the reader's own bound stops it.
name128() { printf '%s' "$1"; head -c $((128 - ${#1})) /dev/zero; }
{ name128 n; name128 NULL; printf '\x03\x00\x00\x00\xff\xff\xff\x7f'; } >"$work/huge-faces.node"
{ printf 'V.e.r.0.0.0.1.\x00\x00\x00\x00\x00\x01\x00\x00\x00'; cat "$work/huge-faces.node"; } >"$work/huge-faces.chf"
{ printf 'V.e.r.0.0.0.1.\x00'; name128 part; printf '\x00\x00\x00\x00\x01\x00\x00\x00'
  cat "$work/huge-faces.node"; } >"$work/huge-faces.pkf"

failures=0
# row NAME STATUS STREAM WORDS -- COMMAND...
#   STATUS: the exit status, or "fail" for any non-zero one; STREAM: out or err, the stream WORDS
#   must appear in.
row() {
    local name="$1" status="$2" stream="$3" words="$4"
    shift 5
    timeout 30 "$@" >"$work/out" 2>"$work/err"
    local got=$?
    local problems=()
    if [ "$status" = fail ]; then
        [ $got -ne 0 ] || problems+=("exit 0, expected a failure")
    else
        [ $got -eq "$status" ] || problems+=("exit $got, expected $status")
    fi
    grep -qF -- "$words" "$work/$stream" || problems+=("std$stream lacks \"$words\"")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok   $name"
    else
        failures=$((failures + 1))
        echo "FAIL $name"
        for p in "${problems[@]}"; do echo "     $p"; done
        sed 's/^/     stdout: /' "$work/out"
        sed 's/^/     stderr: /' "$work/err"
    fi
}

row "afl good table"           0    out "rows: 2"                     -- "$kvdump" afl "$work/good.afl" 5
row "afl cut inside a row"     fail err "damaged"                     -- "$kvdump" afl "$work/cut.afl" 5
row "afl empty file"           fail err "holds no row"                -- "$kvdump" afl "$work/empty"
row "afl missing file"         fail err "cannot open"                 -- "$kvdump" afl "$work/none.afl"
row "ase empty file"           fail err "not an export"               -- "$kvdump" ase "$work/empty"
row "ase noise"                fail err "$work/noise.bin"             -- "$kvdump" ase "$work/noise.bin"
row "ase plain text"           fail err "$work/words.txt"             -- "$kvdump" ase "$work/words.txt"
piped=(bash -c 'cat "$2" | "$0" "$1" /dev/stdin' "$kvdump")
row "node on a pipe, huge count" 1  err "holds no whole mesh node"    -- "${piped[@]}" node "$work/huge-faces.node"
row "chf on a pipe, huge count"  1  err "not a character mesh"        -- "${piped[@]}" chf "$work/huge-faces.chf"
row "pkf on a pipe, huge count"  1  err "not a part mesh"             -- "${piped[@]}" pkf "$work/huge-faces.pkf"
row "kvwm --seconds word"      2    err "positive number"             -- "$kvwm" --seconds soon
row "kvwm --seconds 0"         2    err "positive number"             -- "$kvwm" --seconds 0
row "kvwm --seconds -1"        2    err "positive number"             -- "$kvwm" --seconds -1
row "kvwm --seconds empty"     2    err "positive number"             -- "$kvwm" --seconds ""
row "kvwm --seconds nan"       2    err "positive number"             -- "$kvwm" --seconds nan
row "kvwm --seconds inf"       2    err "positive number"             -- "$kvwm" --seconds inf
row "kvwm --seconds 2s"        2    err "positive number"             -- "$kvwm" --seconds 2s
row "kvpack --help"            0    out "usage: kvpack"               -- "$kvpack" --help
row "kvpack --list a folder"   1    err "is a folder, not a pack"     -- "$kvpack" --list "$work/folder"
row "kvpack --list noise"      1    err "kvpack: $work/noise.bin"     -- "$kvpack" --list "$work/noise.bin"
[ $failures -eq 0 ] && echo "all rows pass" && exit 0
echo "$failures rows failed"
exit 1
