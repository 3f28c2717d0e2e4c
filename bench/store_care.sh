#!/bin/bash
# Store care at 20,000 mails beside grep -ril over the same texts, in one
# run (bench/store_care_bench.cpp). Run by hand:
#   bash bench/store_care.sh [MAILS]
set -euo pipefail
# shellcheck source=/dev/null
source "$(dirname "$0")/../scripts/lib/setup.sh"

BUILD=$ZORA_ROOT/build/bench
ensure_packages build test
cmake -S "$ZORA_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target store_care_bench >/dev/null
TMPDIR=$BUILD "$BUILD/bench/store_care_bench" "${1:-20000}"
