# shellcheck shell=bash
# Process and port helpers for the test peers. Source it; it defines functions only.

# free_ports N: N distinct loopback ports that are free right now.
# All are bound at once, so they differ; a server that loses the race is
# started again on new ports by the caller.
free_ports() {
    node -e '
        const net = require("net"), n = +process.argv[1], all = [];
        for (let i = 0; i < n; i++) {
            const s = net.createServer();
            s.listen(0, "127.0.0.1", () => {
                all.push(s);
                if (all.length === n) {
                    console.log(all.map(x => x.address().port).join(" "));
                    all.forEach(x => x.close());
                }
            });
        }' "$1"
}

# start_server NAME LOGFILE CMD...: runs CMD in a session of its own, with no
# tie to our stdin/stdout (CTest waits for EOF on those), and records its pid
# (also in SERVER_PID), which is the process group of everything it forks.
start_server() {
    local name=$1 log=$2
    shift 2
    setsid "$@" </dev/null >>"$log" 2>&1 &
    SERVER_PID=$!
    echo "$name $SERVER_PID" >>"$PEERS_DIR/pids"
}

# alive PID: true while PID is running (a zombie counts as gone).
alive() {
    local st
    st=$(awk '/^State:/{print $2}' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$st" ] && [ "$st" != Z ]
}

# stop_group PID: SIGTERM to the process group, SIGKILL after 5 s.
stop_group() {
    local pid=$1
    alive "$pid" || { kill -KILL -- "-$pid" 2>/dev/null; return 0; }
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
        alive "$pid" || break
        sleep 0.05
    done
    # Whatever is left of the group (the leader, or children it did not reap) goes now.
    kill -KILL -- "-$pid" 2>/dev/null
    return 0
}

# stop_recorded: stops every server recorded in $PEERS_DIR/pids, last started
# first, and forgets them; false (naming them) when one would not go.
stop_recorded() {
    local name pid left=""
    [ -f "$PEERS_DIR/pids" ] || return 0
    while read -r name pid; do
        stop_group "$pid"
        alive "$pid" && left+=" $name($pid)"
    done < <(tac "$PEERS_DIR/pids")
    rm -f "$PEERS_DIR/pids"
    [ -z "$left" ] && return 0
    echo "still running:$left" >&2
    return 1
}

# wait_tcp PID PORT [PATTERN]: waits up to 10 s until PORT on 127.0.0.1 accepts
# a connection (and, with PATTERN, until its first line matches it); false at
# once when PID, the server, is gone.
wait_tcp() {
    local pid=$1 port=$2 pattern=${3:-} deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ]; do
        alive "$pid" || return 1
        if [ -z "$pattern" ]; then
            (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
        else # shellcheck disable=SC2053 # PATTERN is a glob
            (exec 3<>"/dev/tcp/127.0.0.1/$port" && read -r -t 1 line <&3 && [[ $line == $pattern ]]) \
                2>/dev/null && return 0
        fi
        sleep 0.05
    done
    return 1
}

# random_secret: 16 hex digits, a fresh test password per run.
random_secret() { openssl rand -hex 8; }
