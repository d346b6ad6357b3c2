# Sourced by the program tests: a folder of this run's own beside a base path. Two test runs of one
# build tree may run the same case at once; neither may remove or fill the folder the other works in.
#   work=$(run_folder BASE)   (BASE.XXXXXX, readable as any other folder; empty output on failure)
# Folders of runs that died (a day old) go first.
run_folder() {
    local base=$1 folder
    mkdir -p "$(dirname "$base")" || return 1
    find "$(dirname "$base")" -maxdepth 1 -type d -name "$(basename "$base").??????" -mmin +1440 \
        -exec chmod -R u+w {} + -exec rm -rf {} + 2>/dev/null
    folder=$(mktemp -d "$base.XXXXXX") || return 1
    chmod 755 "$folder" && echo "$folder"
}
