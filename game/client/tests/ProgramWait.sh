# Sourced by the program tests: waits up to 60 s for a text in a log while the process runs.
#   wait_for TEXT LOG PID   (0 when the text appeared, 1 when the process ended or time ran out)
wait_for() {
    local text=$1 log=$2 pid=$3
    for _ in $(seq 600); do
        grep -q -- "$text" "$log" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
