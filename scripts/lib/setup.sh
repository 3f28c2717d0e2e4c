# Shared by scripts/run and scripts/test: package installation and the build.
# Source it; it defines functions only.

ZORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# packages_of GROUP...: the packages listed under [GROUP] in scripts/packages.txt
packages_of() {
    local want=" $* " group="" line
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}; line=${line//[[:space:]]/}
        [ -z "$line" ] && continue
        if [[ $line == \[*\] ]]; then group=${line:1:-1}; continue; fi
        [[ $want == *" $group "* ]] && echo "$line"
    done < "$ZORA_ROOT/scripts/packages.txt"
}

# ensure_packages GROUP...: installs what is missing, without questions.
ensure_packages() {
    local missing=() p
    for p in $(packages_of "$@"); do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq </dev/null
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

# ensure_node: the test peers that come from npm need Node.js with npm.
ensure_node() {
    command -v node >/dev/null && command -v npm >/dev/null && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends nodejs npm </dev/null
}

# ensure_test_peers: the npm packages of tests/peers, exactly as its lock file
# pins them; installed again when the lock file changed. Output goes to a log.
ensure_test_peers() {
    local dir=$ZORA_ROOT/tests/peers log=$ZORA_ROOT/build/npm-ci.log
    local want
    want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
    [ "$(cat "$dir/node_modules/.zora-lock" 2>/dev/null)" = "$want" ] && return 0
    mkdir -p "$(dirname "$log")"
    if ! (cd "$dir" && npm ci --no-audit --no-fund) </dev/null >"$log" 2>&1; then
        echo "npm ci in tests/peers failed; see $log" >&2
        return 1
    fi
    echo "$want" >"$dir/node_modules/.zora-lock"
}

# build_tree DIR CMAKE_ARGS...: configure (once) and build.
build_tree() {
    local dir=$1; shift
    cmake -S "$ZORA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# run_fuzz_targets DIR READER_SECONDS SECONDS: builds the libFuzzer targets
# with clang in DIR, runs the message reader's for READER_SECONDS on the
# message corpus and the kept crashers, then every parser's target for SECONDS
# on its seeds in tests/data/fuzz. New inputs go to folders of DIR, never into
# the repository. A target that fails shows the end of its log.
run_fuzz_targets() {
    local dir=$1 readerSeconds=$2 seconds=$3 status=0 name
    local parsers=(coders address date encoded_words pop3_reply smtp_reply imap4_reply message_index setup_ini
        account_file html_to_text template_expander contact_files calendar_file filter_files
        httpmail_reply feed_parser)
    CC=clang CXX=clang++ cmake -S "$ZORA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZORA_FUZZ=ON -DZORA_BUILD_TESTS=OFF -DZORA_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" --target reader_fuzz "${parsers[@]/%/_fuzz}"
    mkdir -p "$dir/reader-corpus"
    echo "Fuzzing the message reader for $readerSeconds seconds"
    "$dir/fuzz/reader_fuzz" -max_total_time="$readerSeconds" -timeout=10 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$dir/" "$dir/reader-corpus" "$ZORA_ROOT/tests/data/corpora/mime/mime4j" \
        "$ZORA_ROOT/tests/data/corpora/mime/cpython" "$ZORA_ROOT/tests/data/maillib/reader_crashers" 2>&1 |
        tail -n 12 || status=1
    for name in "${parsers[@]}"; do
        mkdir -p "$dir/$name-corpus"
        if "$dir/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
            -artifact_prefix="$dir/$name-" "$dir/$name-corpus" "$ZORA_ROOT/tests/data/fuzz/$name" \
            >"$dir/$name.log" 2>&1; then
            echo "Fuzzed $name for $seconds seconds: $(grep -o 'Done [0-9]* runs' "$dir/$name.log")"
        else
            echo "Fuzzing $name failed; the end of $dir/$name.log:"
            tail -n 40 "$dir/$name.log"
            status=1
        fi
    done
    return $status
}
