# shellcheck shell=bash
# What the benchmarks beside a peer program share. Source it after
# scripts/lib/setup.sh, with WORK (a folder of the benchmark's own, made
# anew) and BUILD (the Release build tree) set:
#   bench_start TARGET...   builds the targets (and the cutting proxy),
#                           starts the test peers in $WORK/peers and makes
#                           OUT, a folder in memory when it can be had
#   env_value KEY           a value of the peers' peers.env
#   seconds COMMAND...      the wall time of the command, in seconds
#   pick best|median T...   the best or the median of the times

bench_start() {
    ensure_packages build test
    ensure_node
    ensure_test_peers
    cmake -S "$ZORA_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORA_BUILD_TESTS=ON >/dev/null
    cmake --build "$BUILD" --parallel "$(nproc)" --target "$@" cut_proxy >/dev/null
    rm -rf "$WORK"
    mkdir -p "$WORK"
    # The peer programs sync every message to disk, which would make the
    # disk's speed, not the protocol's, the measure: both sides write to memory.
    OUT=$(mktemp -d -p /dev/shm zora-bench.XXXXXX 2>/dev/null || mktemp -d -p "$WORK")
    PEERS=$WORK/peers
    bash "$ZORA_ROOT/tests/peers/peers_start.sh" "$PEERS" "$BUILD/tests/cut_proxy" >/dev/null
    trap 'bash "$ZORA_ROOT/tests/peers/peers_stop.sh" "$PEERS" >/dev/null; rm -rf "$OUT"' EXIT
}

env_value() { sed -n "s/^$1=//p" "$PEERS/peers.env"; }

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

pick() {
    local how=$1
    shift
    printf '%s\n' "$@" | sort -n | awk -v how="$how" '{ v[NR] = $1 }
        END { print how == "best" ? v[1] : (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
