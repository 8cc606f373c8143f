#!/usr/bin/env bash
# Runs a command while stress-ng keeps twice as many CPU-bound workers busy as
# the command has CPUs, and stops them however the command ends.
#   scripts/test-under-load.sh [--cpus LIST] COMMAND [ARGS...]
# With --cpus (a taskset list such as 11-14) the workers and the command share
# only those CPUs: on a machine others use too, the load stays there, nproc
# inside answers their number, so the test scripts' -j follows it and, with 4
# CPUs, 8 workers make twice as many busy processes as cores.
# Exits with the command's exit code.
set -euo pipefail

if [ "${1:-}" = "--cpus" ]; then
    cpus="$2"; shift 2
    exec taskset -c "$cpus" "$0" "$@"
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--cpus LIST] COMMAND [ARGS...]" >&2
    exit 2
fi

workers=$((2 * $(nproc)))
# The timeout only ends workers whose stopper never ran (this shell killed
# with SIGKILL).
stress-ng --cpu "$workers" --timeout "${TAMSIO_LOAD_TIMEOUT:-6h}" --quiet &
stress_pid=$!
stop_load() {
    kill -TERM "$stress_pid" 2>/dev/null || true
    wait "$stress_pid" 2>/dev/null || true
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

echo "Under load: $workers stress-ng CPU workers on $(nproc) CPUs ($(taskset -pc $$ | sed 's/.*: //'))" >&2
rc=0
"$@" || rc=$?
exit "$rc"
