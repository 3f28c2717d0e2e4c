# shellcheck shell=bash
# The SMTP peer (smtp_peer.js on the npm package smtp-server). Source it;
# needs PEERS_DIR, PKI_DIR, PEERS_SRC.

# start_smtp USER PASSWORD: false when it did not come up; its ports are
# then in $PEERS_DIR/smtp/ports.env.
start_smtp() {
    local d=$PEERS_DIR/smtp
    mkdir -p "$d/received"
    rm -f "$d/ports.env" # from an attempt before
    if [ ! -d "$PEERS_SRC/node_modules/smtp-server" ]; then
        echo "smtp-server is not installed: run 'npm ci' in $PEERS_SRC (scripts/test does)" >&2
        return 1
    fi
    SMTP_PEER_USER=$1 SMTP_PEER_PASSWORD=$2 \
        start_server smtp "$d/stdout.log" node "$PEERS_SRC/smtp_peer.js" "$d/received" "$PKI_DIR" "$d/ports.env"
    for _ in $(seq 1 200); do
        [ -f "$d/ports.env" ] && return 0
        alive "$SERVER_PID" || break
        sleep 0.05
    done
    echo "the SMTP peer did not come up:" >&2
    tail -n 20 "$d/stdout.log" >&2
    return 1
}
