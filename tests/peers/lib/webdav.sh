# shellcheck shell=bash
# The httpmail (WebDAV) peer (webdav_peer.js, Node alone). Source it; needs
# PEERS_DIR, PKI_DIR, PEERS_SRC.

# start_webdav: false when it did not come up; its ports are then in
# $PEERS_DIR/webdav/ports.env, its accounts below $PEERS_DIR/webdav/root.
start_webdav() {
    local d=$PEERS_DIR/webdav
    mkdir -p "$d/root"
    rm -f "$d/ports.env" # from an attempt before
    start_server webdav "$d/stdout.log" node "$PEERS_SRC/webdav_peer.js" "$d/root" "$PKI_DIR" "$d/ports.env"
    for _ in $(seq 1 200); do
        [ -f "$d/ports.env" ] && return 0
        alive "$SERVER_PID" || break
        sleep 0.05
    done
    echo "the WebDAV peer did not come up:" >&2
    tail -n 20 "$d/stdout.log" >&2
    return 1
}
