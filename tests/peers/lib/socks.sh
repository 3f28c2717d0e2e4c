# shellcheck shell=bash
# SOCKS peers. Source it; needs PEERS_DIR.
# dante serves SOCKS 4, 4a and 5 without authentication. Its username method
# checks system accounts (or PAM), and the tests create no system users, so
# SOCKS 5 with username and password is microsocks, which keeps its one user
# on its command line.

# start_dante PORT: false when it did not come up.
start_dante() {
    local d=$PEERS_DIR/dante
    mkdir -p "$d"
    {
        echo "logoutput: $d/danted.log"
        echo "internal: 127.0.0.1 port = $1"
        echo "external: 127.0.0.1"
        echo "clientmethod: none"
        echo "socksmethod: none"
        if [ "$(id -u)" = 0 ]; then
            echo "user.privileged: root"
            echo "user.unprivileged: nobody"
        fi
        # Loopback to loopback only: the tests reach no other host.
        echo "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 log: error }"
        echo "client block { from: 0.0.0.0/0 to: 0.0.0.0/0 log: connect error }"
        echo "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 log: error }"
        echo "socks block { from: 0.0.0.0/0 to: 0.0.0.0/0 log: connect error }"
    } >"$d/danted.conf"
    start_server dante "$d/stdout.log" /usr/sbin/danted -f "$d/danted.conf" -p "$d/danted.pid"
    wait_tcp "$SERVER_PID" "$1" && return 0
    echo "dante did not come up:" >&2
    tail -n 20 "$d/danted.log" "$d/stdout.log" >&2
    return 1
}

# start_microsocks PORT USER PASSWORD: false when it did not come up.
start_microsocks() {
    local d=$PEERS_DIR/microsocks
    mkdir -p "$d"
    start_server microsocks "$d/stdout.log" /usr/bin/microsocks -i 127.0.0.1 -p "$1" -u "$2" -P "$3" -b 127.0.0.1
    wait_tcp "$SERVER_PID" "$1" && return 0
    echo "microsocks did not come up:" >&2
    tail -n 20 "$d/stdout.log" >&2
    return 1
}
