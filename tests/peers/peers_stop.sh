#!/bin/bash
# Stops the test peers that peers_start.sh recorded in PEERS_DIR/pids, by
# their process ids (each is the leader of its own process group).
#   peers_stop.sh PEERS_DIR
set -uo pipefail
PEERS_SRC=$(cd "$(dirname "$0")" && pwd)
PEERS_DIR=$(realpath -m "$1")
source "$PEERS_SRC/lib/procs.sh"

[ -f "$PEERS_DIR/pids" ] || exit 0
stop_recorded
rc=$?
rm -f "$PEERS_DIR/peers.env" "$PEERS_DIR/run-id"
if [ -f "$PEERS_DIR/mail-outside" ]; then
    rm -rf "$(cat "$PEERS_DIR/mail-outside")"
    rm -f "$PEERS_DIR/mail-outside"
fi
[ $rc = 0 ] && echo "test peers stopped"
exit $rc
