#!/bin/bash
# 1,000 corpus-sized mails sent to the SMTP peer over TLS (implicit TLS, AUTH
# LOGIN, one connection a mail), beside msmtp sending the same files in the
# same run: ours builds each mail (a corpus message's text as its body) and
# sends it as the send path does; msmtp sends the files ours wrote, one
# process a mail, as a mail program hands mail to it. Run by hand:
#   bash bench/smtp_send.sh [MESSAGES] [ROUNDS]
# Prints the wall time of every round of each, and the best and the median.
set -euo pipefail
# shellcheck source=/dev/null
source "$(dirname "$0")/../scripts/lib/setup.sh"

MESSAGES=${1:-1000}
ROUNDS=${2:-3}
BUILD=$ZORA_ROOT/build/bench
WORK=$BUILD/smtp-send
# shellcheck source=/dev/null
source "$(dirname "$0")/lib/peer_bench.sh"
bench_start smtp_send
mkdir -p "$WORK/mails"
PORT=$(env_value SMTPS_PORT)
HOST=$(env_value TLS_HOST)
CA=$(env_value CA_FILE)
USER_NAME=$(env_value SMTP_USER)
RECEIVED=$(env_value SMTP_OUT_DIR)
( umask 077; env_value SMTP_PASSWORD >"$WORK/password" )
find "$ZORA_ROOT/tests/data/corpora/mime" \( -name '*.msg' -o -name 'msg_*.txt' \) | sort >"$WORK/corpus"

"$BUILD/bench/smtp_send" write "$HOST" "$PORT" "$USER_NAME" "$WORK/password" "$WORK/corpus" "$MESSAGES" \
    "$WORK/mails"

( umask 077; cat >"$WORK/msmtprc" <<CONF
defaults
tls on
tls_starttls off
tls_trust_file $CA
account bench
host $HOST
port $PORT
from sender@zora.test
auth login
user $USER_NAME
password $(cat "$WORK/password")
CONF
)

received() { find "$RECEIVED" -name '*.eml' | wc -l; }
ours() {
    local before
    before=$(received)
    # Trusting only the test CA, as msmtp does.
    SSL_CERT_FILE=$CA "$BUILD/bench/smtp_send" send "$HOST" "$PORT" "$USER_NAME" "$WORK/password" \
        "$WORK/corpus" "$MESSAGES" "$WORK/mails" >/dev/null
    [ $(($(received) - before)) -eq "$MESSAGES" ]
}
theirs() {
    local before i
    before=$(received)
    for ((i = 0; i < MESSAGES; i++)); do
        msmtp -C "$WORK/msmtprc" -a bench bench@zora.test <"$WORK/mails/$i.eml"
    done
    [ $(($(received) - before)) -eq "$MESSAGES" ]
}

echo "mails: $MESSAGES, $(du -sb "$WORK/mails" | cut -f1) bytes"
all_ours=() all_msmtp=()
for ((round = 1; round <= ROUNDS; round++)); do
    t_ours=$(seconds ours)
    t_msmtp=$(seconds theirs)
    echo "round $round: zora build and send $t_ours s, msmtp $t_msmtp s"
    all_ours+=("$t_ours") all_msmtp+=("$t_msmtp")
done
for how in best median; do
    o=$(pick "$how" "${all_ours[@]}")
    m=$(pick "$how" "${all_msmtp[@]}")
    awk -v how="$how" -v rounds="$ROUNDS" -v o="$o" -v m="$m" \
        'BEGIN { printf "%s of %d: zora build and send %s s (%.2fx msmtp), msmtp %s s\n", how, rounds, o, o / m, m }'
done
