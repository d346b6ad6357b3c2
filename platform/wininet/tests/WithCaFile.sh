#!/bin/sh
# Runs a command with KV_HTTP_CA_FILE naming a file in a folder of this run's own beside BASE (the
# case fills the file with its server's certificate), and removes the folder after it:
#   WithCaFile.sh BASE COMMAND [ARGUMENTS...]
# Two test runs of one build tree may run the case at once: each trusts only its own server.
base=$1
shift
mkdir -p "$(dirname "$base")" || exit 1
dir=$(mktemp -d "$base.XXXXXX") || exit 1
KV_HTTP_CA_FILE="$dir/ca-setting.pem" "$@"
rc=$?
rm -rf "$dir"
exit $rc
