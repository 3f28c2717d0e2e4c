#!/bin/bash
# 1,000 messages from dovecot over TLS (IMAPS), beside mbsync fetching the
# same mailbox into a maildir in the same run: our IMAP client (imap4_fetch:
# UIDs and flags, then sizes, in a range FETCH each, then each message into a
# file, the FETCHes sent ahead). Run by hand:
#   bash bench/imap4_fetch.sh [MESSAGES] [ROUNDS]
# Prints the wall time of every round of each, and the best and the median.
set -euo pipefail
# shellcheck source=/dev/null
source "$(dirname "$0")/../scripts/lib/setup.sh"

MESSAGES=${1:-1000}
ROUNDS=${2:-5}
BUILD=$ZORA_ROOT/build/bench
WORK=$BUILD/imap4-fetch
# shellcheck source=/dev/null
source "$(dirname "$0")/lib/peer_bench.sh"
bench_start imap4_fetch
MAIL_ROOT=$(env_value MAIL_ROOT)
MAIL_UID=$(env_value MAIL_UID)
MAIL_GID=$(env_value MAIL_GID)
PORT=$(env_value IMAPS_PORT)
HOST=$(env_value TLS_HOST)
CA=$(env_value CA_FILE)

# A user of its own whose maildir holds the corpus messages, round and round.
USER_NAME=bench
PASSWORD=$(openssl rand -hex 16)
HOME_DIR=$MAIL_ROOT/$USER_NAME
mkdir -p "$HOME_DIR/Maildir"/{cur,new,tmp}
mapfile -t CORPUS < <(find "$ZORA_ROOT/tests/data/corpora/mime" \( -name '*.msg' -o -name 'msg_*.txt' \) | sort)
for ((i = 0; i < MESSAGES; i++)); do
    name=$(printf '%012d.M%06dP%d.bench' "$(date +%s)" "$i" $$)
    cp "${CORPUS[i % ${#CORPUS[@]}]}" "$HOME_DIR/Maildir/tmp/$name"
    mv "$HOME_DIR/Maildir/tmp/$name" "$HOME_DIR/Maildir/new/$name"
done
chown -R "$MAIL_UID:$MAIL_GID" "$HOME_DIR"
echo "$USER_NAME:{PLAIN}$PASSWORD:$MAIL_UID:$MAIL_GID::$HOME_DIR::" >"$HOME_DIR/passwd"
( umask 077; echo "$PASSWORD" >"$WORK/password" )
echo "mailbox: $MESSAGES messages, $(du -sb "$HOME_DIR/Maildir" | cut -f1) bytes"

# The blank lines between the sections are required.
( umask 077; cat >"$WORK/mbsyncrc" <<CONF
IMAPAccount bench
Host $HOST
Port $PORT
User $USER_NAME
Pass $PASSWORD
SSLType IMAPS
CertificateFile $CA

IMAPStore bench-remote
Account bench

MaildirStore bench-local
Path $OUT/mbsync-out/
Inbox $OUT/mbsync-out/INBOX

Channel bench
Far :bench-remote:
Near :bench-local:
Patterns INBOX
Create Near
Sync Pull
SyncState $OUT/mbsync-state/
CONF
)

ours() {
    rm -rf "$OUT/ours-out" && mkdir -p "$OUT/ours-out"
    # Trusting only the test CA, as mbsync does.
    SSL_CERT_FILE=$CA "$BUILD/bench/imap4_fetch" "$HOST" "$PORT" "$USER_NAME" "$WORK/password" "$CA" \
        "$OUT/ours-out" >/dev/null
    [ "$(find "$OUT/ours-out" -type f | wc -l)" -eq "$MESSAGES" ]
}
theirs() {
    rm -rf "$OUT/mbsync-out" "$OUT/mbsync-state" && mkdir -p "$OUT/mbsync-out" "$OUT/mbsync-state"
    # mbsync skips a message without the empty line after its header.
    mbsync -q -c "$WORK/mbsyncrc" bench 2>/dev/null
}

ours # dovecot builds its index on the first session; neither side pays for it
all_ours=() all_mbsync=()
for ((round = 1; round <= ROUNDS; round++)); do
    t_ours=$(seconds ours)
    t_mbsync=$(seconds theirs)
    echo "round $round: zora fetch $t_ours s, mbsync $t_mbsync s"
    all_ours+=("$t_ours") all_mbsync+=("$t_mbsync")
done
echo "mbsync stored $(find "$OUT/mbsync-out/INBOX" -type f \( -path '*/new/*' -o -path '*/cur/*' \) | wc -l)" \
    "of the $MESSAGES messages, zora all of them"
for how in best median; do
    awk -v how="$how" -v rounds="$ROUNDS" -v f="$(pick "$how" "${all_ours[@]}")" \
        -v m="$(pick "$how" "${all_mbsync[@]}")" \
        'BEGIN { printf "%s of %d: zora fetch %s s (%.2fx mbsync), mbsync %s s\n", how, rounds, f, f / m, m }'
done
