#!/usr/bin/env bash
# Installs the Debian packages of debian-packages.txt that are missing.
# dpkg is asked once about the whole list; with everything present nothing else runs.
set -euo pipefail
list="$(dirname "$0")/debian-packages.txt"
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$')
# A package dpkg has never heard of prints no line, so it stays missing.
installed=" $(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null |
              awk '$2 == "installed" { sub(/:.*/, "", $1); printf "%s ", $1 }') "
missing=()
for p in "${wanted[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    run=()
elif command -v sudo >/dev/null 2>&1; then
    run=(sudo)
else
    echo "setup: missing packages and neither root nor sudo to install them: ${missing[*]}" >&2
    exit 1
fi
"${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
