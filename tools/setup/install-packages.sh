#!/usr/bin/env bash
# Installs the Debian packages of debian-packages.txt that are missing.
# dpkg is asked once about the whole list; with everything present nothing else runs.
# Every step says what it does, and every failure says what failed and how to fix it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
list="$here/debian-packages.txt"
fail() {
    echo "setup: $*" >&2
    exit 1
}
[ -r "$list" ] || fail "cannot read the package list $list"
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$' || true)
[ ${#wanted[@]} -gt 0 ] || fail "the package list $list names no package"
echo "setup: checking ${#wanted[@]} Debian packages"
command -v dpkg-query >/dev/null 2>&1 || fail "dpkg-query not found: setup needs Debian 12 (or a Debian-based system)"
# dpkg-query exits non-zero as soon as one listed package is not installed (and prints no line for
# a name it has never heard of); that is the normal case on a new machine, so its status is not
# the answer: the lines it printed are.
status="$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)"
installed=" $(awk '$2 == "installed" { sub(/:.*/, "", $1); printf "%s ", $1 }' <<<"$status") "
missing=()
for p in "${wanted[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#wanted[@]} packages are installed"
    exit 0
fi
echo "setup: ${#missing[@]} missing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    run=()
elif command -v sudo >/dev/null 2>&1; then
    run=(sudo)
    echo "setup: not root: installing through sudo"
else
    fail "these packages are missing and there is neither root nor sudo to install them: ${missing[*]}
setup: install them as root (apt-get install ${missing[*]}), then run make again"
fi
command -v apt-get >/dev/null 2>&1 || fail "apt-get not found; install by hand: ${missing[*]}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
echo "setup: apt-get update"
if ! "${run[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get update 2>&1 | tee "$log"; then
    fail "apt-get update failed (see above): check the network and /etc/apt/sources.list, then run make again"
fi
echo "setup: apt-get install ${missing[*]}"
if ! "${run[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C \
        apt-get install -y --no-install-recommends "${missing[@]}" 2>&1 | tee "$log"; then
    unknown="$(sed -n 's/^E: Unable to locate package \([^[:space:]]*\).*/\1/p' "$log" | tr '\n' ' ')"
    if [ -n "$unknown" ]; then
        fail "apt does not know these packages: ${unknown% }; correct their names in $list (Debian 12 names), then run make again"
    fi
    fail "apt-get install failed (see above) for: ${missing[*]}; fix the cause apt names, then run make again"
fi
echo "setup: installed ${#missing[@]} packages"
