#!/bin/bash
# The IMAP check of an account whose INBOX holds 1,000 and then 10,000
# messages, from dovecot over TLS (IMAPS), beside mbsync fetching the same
# mailbox into a maildir in the same run. Ours is the whole check as the
# check button runs it (check-account: listing, download and filing into a
# fresh copy of a profile). Run by hand:
#   bash bench/imap_check.sh [ROUNDS] [SIZES...]
# Prints the wall time of every round of each, and the best and the median.
set -euo pipefail
# shellcheck source=/dev/null
source "$(dirname "$0")/../scripts/lib/setup.sh"

ROUNDS=${1:-3}
shift || true
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1000 10000)
BUILD=$ZORA_ROOT/build/bench
WORK=$BUILD/imap-check
# shellcheck source=bench/lib/peer_bench.sh
source "$ZORA_ROOT/bench/lib/peer_bench.sh"
bench_start check-account add-test-account
MAIL_ROOT=$(env_value MAIL_ROOT)
MAIL_UID=$(env_value MAIL_UID)
MAIL_GID=$(env_value MAIL_GID)
PORT=$(env_value IMAPS_PORT)
HOST=$(env_value TLS_HOST)
CA=$(env_value CA_FILE)
mapfile -t CORPUS < <(find "$ZORA_ROOT/tests/data/corpora/mime" \( -name '*.msg' -o -name 'msg_*.txt' \) | sort)

# bench_user NAME MESSAGES: a dovecot user whose INBOX holds the corpus
# messages, round and round; its password in $WORK/NAME.password.
bench_user() {
    local name=$1 messages=$2 home=$MAIL_ROOT/$1 password i file
    password=$(openssl rand -hex 16)
    mkdir -p "$home/Maildir"/{cur,new,tmp}
    for ((i = 0; i < messages; i++)); do
        file=$(printf '%012d.M%06dP%d.bench' "$(date +%s)" "$i" $$)
        cp "${CORPUS[i % ${#CORPUS[@]}]}" "$home/Maildir/tmp/$file"
        mv "$home/Maildir/tmp/$file" "$home/Maildir/new/$file"
    done
    chown -R "$MAIL_UID:$MAIL_GID" "$home"
    echo "$name:{PLAIN}$password:$MAIL_UID:$MAIL_GID::$home::" >"$home/passwd"
    ( umask 077; echo "$password" >"$WORK/$name.password" )
}

# mbsync_config NAME: the channel "NAME" pulling the user's INBOX.
mbsync_config() {
    local name=$1
    ( umask 077; cat >"$WORK/$name.mbsyncrc" <<CONF
IMAPAccount $name
Host $HOST
Port $PORT
User $name
Pass $(cat "$WORK/$name.password")
SSLType IMAPS
CertificateFile $CA

IMAPStore $name-remote
Account $name

MaildirStore $name-local
Path $OUT/mbsync-out/
Inbox $OUT/mbsync-out/INBOX

Channel $name
Far :$name-remote:
Near :$name-local:
Patterns INBOX
Create Near
Sync Pull
SyncState $OUT/mbsync-state/
CONF
    )
}

PROGRAM=$OUT/program
for messages in "${SIZES[@]}"; do
    name=bench$messages
    bench_user "$name" "$messages"
    mbsync_config "$name"
    echo "mailbox: $messages messages, $(du -sb "$MAIL_ROOT/$name/Maildir" | cut -f1) bytes"
    # A profile with an IMAP account of that mailbox; each round files into
    # a fresh copy of it.
    mkdir -p "$PROGRAM/$name-template"
    ZORA_PEERS_ENV=$PEERS/peers.env "$BUILD/tests/add-test-account" --imap --tls --login "$name" \
        --password-file "$WORK/$name.password" "$PROGRAM" "$name-template" "$name" >/dev/null

    check() {
        rm -rf "$PROGRAM/$name" && cp -a "$PROGRAM/$name-template" "$PROGRAM/$name"
        SSL_CERT_FILE=$CA "$BUILD/tests/check-account" "$PROGRAM" "$name" "$name" >"$WORK/check.log"
        # The save threads log each filed mail with its folder.
        [ "$(grep -c "($name\\\\INBOX\\\\)\$" "$WORK/check.log")" -eq "$messages" ]
    }
    theirs() {
        rm -rf "$OUT/mbsync-out" "$OUT/mbsync-state" && mkdir -p "$OUT/mbsync-out" "$OUT/mbsync-state"
        # mbsync skips a message without the empty line after its header.
        mbsync -q -c "$WORK/$name.mbsyncrc" "$name" 2>/dev/null
    }

    # Dovecot builds its index, and marks the mails seen, on the first
    # session; neither side pays for that.
    check
    all_check=() all_mbsync=()
    for ((round = 1; round <= ROUNDS; round++)); do
        t_check=$(seconds check)
        t_mbsync=$(seconds theirs)
        echo "$messages messages, round $round: zora check and file $t_check s, mbsync $t_mbsync s"
        all_check+=("$t_check") all_mbsync+=("$t_mbsync")
    done
    echo "mbsync stored $(find "$OUT/mbsync-out/INBOX" -type f \( -path '*/new/*' -o -path '*/cur/*' \) | wc -l)" \
        "of the $messages messages, zora all of them"
    for how in best median; do
        awk -v how="$how" -v rounds="$ROUNDS" -v n="$messages" -v c="$(pick "$how" "${all_check[@]}")" \
            -v m="$(pick "$how" "${all_mbsync[@]}")" \
            'BEGIN { printf "%d messages, %s of %d: zora check and file %s s (%.2fx mbsync), mbsync %s s\n",
                     n, how, rounds, c, c / m, m }'
    done
done
