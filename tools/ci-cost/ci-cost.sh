#!/usr/bin/env bash
# What a cold `make test` costs on a small machine: a fresh clone of one commit, configured, built
# and tested pinned to a few cores with no compiler cache, as CI runs it on a two-core machine.
# Prints the wall time of each phase, the summed CPU time (user + system of everything the phase
# ran), the ten costliest translation units and links (from ninja's log) and the ten slowest tests.
#
#   tools/ci-cost/ci-cost.sh [REV]      REV defaults to HEAD of the repository this script is in
#
# KV_COST_CPUS  the cores to pin to (taskset list), default 0,1
# KV_COST_DIR   the folder to clone into, default a new temporary folder; it is kept for a look
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(git -C "$here" rev-parse --show-toplevel)"
rev="${1:-HEAD}"
cpus="${KV_COST_CPUS:-0,1}"
work="${KV_COST_DIR:-$(mktemp -d /tmp/kv-ci-cost.XXXXXX)}"
fail() { echo "ci-cost: $*" >&2; exit 1; }
command -v taskset >/dev/null || fail "taskset not found (util-linux)"
commit="$(git -C "$repo" rev-parse --verify "$rev^{commit}")" || fail "no commit $rev"
[ ! -e "$work/src" ] || fail "$work/src exists already; name another KV_COST_DIR"
mkdir -p "$work"
git clone --quiet --no-local "$repo" "$work/src"
git -C "$work/src" checkout --quiet --detach "$commit"
# CI lays the shared folder beside its clone; give the clone the same neighbour when there is one.
if [ -d "$repo/../shared" ] && [ ! -e "$work/shared" ]; then ln -s "$(cd "$repo/../shared" && pwd)" "$work/shared"; fi
export CCACHE_DISABLE=1
cores="$(taskset -c "$cpus" nproc)"
echo "ci-cost: $commit in $work/src, pinned to cores $cpus ($cores), no compiler cache"

# phase NAME COMMAND...: runs the command pinned, its output into $work/NAME.log, and appends
# "NAME wall user system" (seconds) to $work/phases.
phase() {
    local name="$1"; shift
    local t0 t1 times
    t0="$(date +%s.%N)"
    # /usr/bin/time counts every process the command waited for, compilers and tests included.
    if ! /usr/bin/time -f '%U %S' -o "$work/$name.time" taskset -c "$cpus" "$@" >"$work/$name.log" 2>&1; then
        tail -n 40 "$work/$name.log" >&2
        fail "phase $name failed; its log is $work/$name.log"
    fi
    t1="$(date +%s.%N)"
    times="$(tail -n 1 "$work/$name.time")"
    echo "$name $(echo "$t1 - $t0" | bc) $times" >>"$work/phases"
}
: >"$work/phases"
phase configure make -C "$work/src" configure
phase build make -C "$work/src" build
phase test make -C "$work/src" test

echo
echo "phase       wall        cpu (user + system)"
awk '{ printf "%-10s %6.0f s %4d:%02d   %6.0f s (%.0f + %.0f)\n", $1, $2, int($2/60), int($2%60), $3+$4, $3, $4;
       w += $2; c += $3 + $4 }
     END { printf "%-10s %6.0f s %4d:%02d   %6.0f s = %.1f CPU-minutes\n", "total", w, int(w/60), int(w%60), c, c/60 }' "$work/phases"

# The report cuts sorted lists short with head, which ends sort by SIGPIPE: not a failure.
set +o pipefail
log="$work/src/build/.ninja_log"
echo
echo "ten costliest translation units (seconds, from ninja's log)"
awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { printf "%8.1f  %s\n", ($2-$1)/1000, $4 }' "$log" | sort -rn | head -n 10
echo "ten costliest links"
awk -F'\t' '!/^#/ && $4 !~ /\.o$/ && $4 !~ /\.gch$/ { printf "%8.1f  %s\n", ($2-$1)/1000, $4 }' "$log" | sort -rn | head -n 10
awk -F'\t' '!/^#/ { n++; if ($4 ~ /\.o$/) { o++; so += ($2-$1)/1000 } else { sl += ($2-$1)/1000 } }
     END { printf "%d build steps: %d compiles (%.0f s summed), %d others (%.0f s summed)\n", n, o, so, n-o, sl }' "$log"

echo
echo "ten slowest tests (seconds)"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*[^0-9]*\([0-9.]*\) sec$/\2  \1/p' "$work/test.log" | sort -rn | head -n 10
grep -E '^[0-9]+% tests passed' "$work/test.log" || true
