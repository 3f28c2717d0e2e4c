#!/bin/bash
# The message reader beside GMime on the corpus mbox of bench/reader_bench.cpp,
# with the temporary folder on the disk of the build folder (a memory file
# system would hide what a file per attachment costs). Throughput: both in one
# run, rounds interleaved, medians of wall time. Peak memory: each alone in a
# process of its own, rounds alternating, the median of each. Run by hand:
#   bash bench/reader_bench.sh [ROUNDS]
set -euo pipefail
# shellcheck source=/dev/null
source "$(dirname "$0")/../scripts/lib/setup.sh"

ROUNDS=${1:-9}
BUILD=$ZORA_ROOT/build/bench
TEMP=$BUILD/reader-temp

ensure_packages build test
cmake -S "$ZORA_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target zora_bench >/dev/null
BENCH=$BUILD/bench/zora_bench

rm -rf "$TEMP"
mkdir -p "$TEMP"
echo "temporary folder: $TEMP on $(df --output=fstype "$TEMP" | tail -1)"
export TMPDIR=$TEMP

"$BENCH" --benchmark_filter='^BM_(ZoraReader|GMime)/' --benchmark_repetitions="$ROUNDS" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>&1 |
    tee "$TEMP/run.txt" | grep -E '_median'
awk '/ZoraReader.*_median/ { ours = $2 } /GMime.*_median/ { gmime = $2 }
     END { printf "throughput: reader %.2fx GMime\n", gmime / ours }' "$TEMP/run.txt"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$TEMP/ours.kb"
: >"$TEMP/gmime.kb"
for ((round = 1; round <= ROUNDS; round++)); do
    for name in ZoraReader GMime; do
        /usr/bin/time -f %M -o "$TEMP/peak" "$BENCH" --benchmark_filter="^BM_$name/" >/dev/null 2>&1
        if [ "$name" = ZoraReader ]; then cat "$TEMP/peak" >>"$TEMP/ours.kb"; else cat "$TEMP/peak" >>"$TEMP/gmime.kb"; fi
    done
done
echo "peak resident memory (median of $ROUNDS): reader $(median <"$TEMP/ours.kb") KiB," \
    "GMime $(median <"$TEMP/gmime.kb") KiB"
