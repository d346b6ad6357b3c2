#!/usr/bin/env bash
# install-packages-test.sh SCRIPT: runs the package set-up script SCRIPT against stand-in
# dpkg-query, apt-get, id and sudo placed alone on PATH, over a table of machines, and checks the
# exit status, the apt calls made and the messages. Exits 1 when any row fails.
set -uo pipefail
script="$(readlink -f "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The real tools the script needs, and nothing else: a real sudo or apt-get must never be reached.
mkdir -p "$work/tools"
for tool in bash env sed grep awk mktemp rm tee tr cat dirname readlink; do
    real="$(command -v "$tool")" || { echo "test: $tool not found" >&2; exit 1; }
    ln -s "$real" "$work/tools/$tool"
done

# The stand-ins read the machine from $STANDIN and append one line per call to $STANDIN/calls.
mkdir -p "$work/standins"
cat >"$work/standins/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
# Prints "name installed" for the installed names among its arguments; exits 1 when one is missing.
echo "dpkg-query" >>"$STANDIN/calls"
status=0
for arg in "$@"; do
    case "$arg" in -*) continue ;; esac
    if grep -qx "$arg" "$STANDIN/installed"; then echo "$arg installed"; else status=1; fi
done
exit $status
STANDIN
cat >"$work/standins/apt-get" <<'STANDIN'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STANDIN/calls"
if [ "$1" = update ]; then
    [ -e "$STANDIN/update-fails" ] && { echo "E: Could not resolve deb.debian.org" >&2; exit 100; }
    exit 0
fi
status=0
for arg in "$@"; do
    if grep -qx -- "$arg" "$STANDIN/unknown"; then echo "E: Unable to locate package $arg" >&2; status=100; fi
done
exit $status
STANDIN
cat >"$work/standins/id" <<'STANDIN'
#!/usr/bin/env bash
cat "$STANDIN/uid"
STANDIN
cat >"$work/standins/sudo" <<'STANDIN'
#!/usr/bin/env bash
echo "sudo" >>"$STANDIN/calls"
exec "$@"
STANDIN
chmod +x "$work/standins/"*

# The list the script reads lies beside it.
mkdir -p "$work/setup"
cp "$script" "$work/setup/install-packages.sh"
printf '# test list\nalpha\nbeta   # a comment\n\ngamma\n' >"$work/setup/debian-packages.txt"

failures=0
# row NAME INSTALLED UID SUDO(yes|no) UNKNOWN UPDATE_FAILS(yes|no) STATUS(0|fail) CALLS STDERR_WORDS
#   CALLS: the expected call log, calls separated by ';' (dpkg-query included)
#   STDERR_WORDS: words stderr must hold, separated by ' '
row() {
    local name="$1" installed="$2" uid="$3" sudo="$4" unknown="$5" updateFails="$6" status="$7"
    local calls="$8" words="$9"
    local m="$work/machine-$name"
    mkdir -p "$m/bin"
    printf '%s\n' $installed >"$m/installed"
    printf '%s\n' $unknown >"$m/unknown"
    echo "$uid" >"$m/uid"
    : >"$m/calls"
    [ "$updateFails" = yes ] && touch "$m/update-fails"
    for s in dpkg-query apt-get id; do ln -s "$work/standins/$s" "$m/bin/$s"; done
    [ "$sudo" = yes ] && ln -s "$work/standins/sudo" "$m/bin/sudo"
    STANDIN="$m" PATH="$m/bin:$work/tools" bash "$work/setup/install-packages.sh" >"$m/out" 2>"$m/err"
    local got=$?
    local problems=()
    if [ "$status" = 0 ] && [ $got -ne 0 ]; then problems+=("exit $got, expected 0"); fi
    if [ "$status" = fail ] && [ $got -eq 0 ]; then problems+=("exit 0, expected a failure"); fi
    local gotCalls
    gotCalls="$(tr '\n' ';' <"$m/calls")"
    gotCalls="${gotCalls%;}"
    [ "$gotCalls" = "$calls" ] || problems+=("calls [$gotCalls], expected [$calls]")
    for w in $words; do
        grep -q -- "$w" "$m/err" || problems+=("stderr lacks \"$w\"")
    done
    if [ "$status" = fail ] && [ ! -s "$m/err" ]; then problems+=("failed without a message"); fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok   $name"
    else
        failures=$((failures + 1))
        echo "FAIL $name"
        for p in "${problems[@]}"; do echo "     $p"; done
        sed 's/^/     stdout: /' "$m/out"
        sed 's/^/     stderr: /' "$m/err"
    fi
}

install="apt-get install -y --no-install-recommends"
row all-installed     "alpha beta gamma" 0    no  ""    no  0    "dpkg-query" ""
row some-missing      "alpha"            0    no  ""    no  0    "dpkg-query;apt-get update;$install beta gamma" ""
row none-installed    ""                 0    no  ""    no  0    "dpkg-query;apt-get update;$install alpha beta gamma" ""
row unknown-name      "alpha"            0    no  gamma no  fail "dpkg-query;apt-get update;$install beta gamma" "gamma debian-packages.txt"
row no-root-no-sudo   "alpha"            1000 no  ""    no  fail "dpkg-query" "beta gamma root sudo"
row not-root-sudo     "alpha"            1000 yes ""    no  0    "dpkg-query;sudo;apt-get update;sudo;$install beta gamma" ""
row update-fails      "alpha"            0    no  ""    yes fail "dpkg-query;apt-get update" "update"
[ $failures -eq 0 ] && echo "all rows pass" && exit 0
echo "$failures rows failed"
exit 1
