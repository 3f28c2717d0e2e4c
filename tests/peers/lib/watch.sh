#!/bin/bash
# Stops the test peers when the process that started them is gone without
# stopping them (CTest interrupted: its cleanup test never runs).
#   watch.sh PEERS_DIR OWNER_PID RUN_ID
# Ends by itself once the peers of this run are stopped or replaced.
PEERS_SRC=$(cd "$(dirname "$0")/.." && pwd)
source "$PEERS_SRC/lib/procs.sh"
dir=$1 owner=$2 run=$3
while [ -f "$dir/pids" ] && [ "$(cat "$dir/run-id" 2>/dev/null)" = "$run" ]; do
    if ! alive "$owner"; then
        bash "$PEERS_SRC/peers_stop.sh" "$dir"
        exit 0
    fi
    sleep 1
done
