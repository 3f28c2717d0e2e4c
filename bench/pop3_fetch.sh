#!/bin/bash
# 1,000 messages from dovecot over TLS, beside mpop fetching the same mailbox
# into a maildir in the same run: our POP3 client alone (pop3_fetch: RETR into
# files), and the whole mail check of a POP3 account (check-account: download
# and filing into a fresh profile, as the check button does). Run by hand:
#   bash bench/pop3_fetch.sh [MESSAGES] [ROUNDS] [plain]
# With "plain" the mailbox holds only the corpus messages that are not
# multipart, so filing decodes no attachments. Prints the wall time of every
# round of each, and the best and the median of each.
set -euo pipefail
# shellcheck source=/dev/null
source "$(dirname "$0")/../scripts/lib/setup.sh"

MESSAGES=${1:-1000}
ROUNDS=${2:-5}
CORPUS_KIND=${3:-all}
BUILD=$ZORA_ROOT/build/bench
WORK=$BUILD/pop3-fetch
# shellcheck source=bench/lib/peer_bench.sh
source "$ZORA_ROOT/bench/lib/peer_bench.sh"
bench_start pop3_fetch check-account add-test-account
MAIL_ROOT=$(env_value MAIL_ROOT)
MAIL_UID=$(env_value MAIL_UID)
MAIL_GID=$(env_value MAIL_GID)
PORT=$(env_value POP3S_PORT)
HOST=$(env_value TLS_HOST)
CA=$(env_value CA_FILE)

# A user of its own whose maildir holds the corpus messages, round and round.
USER_NAME=bench
PASSWORD=$(openssl rand -hex 16)
HOME_DIR=$MAIL_ROOT/$USER_NAME
mkdir -p "$HOME_DIR/Maildir"/{cur,new,tmp}
mapfile -t CORPUS < <(find "$ZORA_ROOT/tests/data/corpora/mime" \( -name '*.msg' -o -name 'msg_*.txt' \) | sort)
if [ "$CORPUS_KIND" = plain ]; then
    mapfile -t CORPUS < <(grep -LiE '^content-type:[[:space:]]*multipart' "${CORPUS[@]}")
fi
for ((i = 0; i < MESSAGES; i++)); do
    name=$(printf '%012d.M%06dP%d.bench' "$(date +%s)" "$i" $$)
    cp "${CORPUS[i % ${#CORPUS[@]}]}" "$HOME_DIR/Maildir/tmp/$name"
    mv "$HOME_DIR/Maildir/tmp/$name" "$HOME_DIR/Maildir/new/$name"
done
chown -R "$MAIL_UID:$MAIL_GID" "$HOME_DIR"
echo "$USER_NAME:{PLAIN}$PASSWORD:$MAIL_UID:$MAIL_GID::$HOME_DIR::" >"$HOME_DIR/passwd"
( umask 077; echo "$PASSWORD" >"$WORK/password" )
echo "mailbox: $MESSAGES messages, $(du -sb "$HOME_DIR/Maildir" | cut -f1) bytes"

( umask 077; cat >"$WORK/mpoprc" <<CONF
defaults
tls on
tls_starttls off
tls_trust_file $CA
account bench
host $HOST
port $PORT
user $USER_NAME
password $PASSWORD
auth user
keep on
only_new off
received_header off
uidls_file $WORK/mpop-uidls
delivery maildir $OUT/mpop-out
CONF
)

# A program folder whose profile has a POP3 account of that mailbox; each
# round files into a fresh copy of the profile.
PROGRAM=$OUT/program
mkdir -p "$PROGRAM/template"
ZORA_PEERS_ENV=$PEERS/peers.env "$BUILD/tests/add-test-account" --login "$USER_NAME" \
    --password-file "$WORK/password" --tls "$PROGRAM" template bench >/dev/null
# The same profile saving its index once per account (the option on line 48
# of "Setup.ini"), made once here so that no round times the change.
cp -a "$PROGRAM/template" "$PROGRAM/template-once"
sed -i '48s/^False/True/' "$PROGRAM/template-once/Setup.ini"

ours() {
    rm -rf "$OUT/ours-out" && mkdir -p "$OUT/ours-out"
    # Trusting only the test CA, as mpop and the check do: loading the
    # system's store as well costs each connection some 30 ms.
    SSL_CERT_FILE=$CA "$BUILD/bench/pop3_fetch" "$HOST" "$PORT" "$USER_NAME" "$WORK/password" "$CA" "$OUT/ours-out" >/dev/null
    [ "$(find "$OUT/ours-out" -type f | wc -l)" -eq "$MESSAGES" ]
}
# check [once]: with "once" the profile saves its index once per account
# instead of also in groups while the mails are being filed.
check() {
    rm -rf "$PROGRAM/bench" && cp -a "$PROGRAM/template${1:+-$1}" "$PROGRAM/bench"
    SSL_CERT_FILE=$CA "$BUILD/tests/check-account" "$PROGRAM" bench bench >"$WORK/check.log"
    # Every new mail is unread: four lines each in the unread list.
    [ "$(($(wc -l <"$PROGRAM/bench/UnRead.dat") / 4))" -eq "$MESSAGES" ]
}
theirs() {
    rm -rf "$OUT/mpop-out" "$WORK/mpop-uidls" && mkdir -p "$OUT/mpop-out"/{cur,new,tmp}
    mpop -C "$WORK/mpoprc" -q bench
    [ "$(find "$OUT/mpop-out/new" -type f | wc -l)" -eq "$MESSAGES" ]
}
ours # dovecot builds its index on the first session; neither side pays for it
all_ours=() all_check=() all_once=() all_mpop=()
for ((round = 1; round <= ROUNDS; round++)); do
    t_ours=$(seconds ours)
    t_check=$(seconds check)
    t_once=$(seconds check once)
    t_mpop=$(seconds theirs)
    echo "round $round: zora fetch $t_ours s, zora check and file $t_check s" \
        "(index saved once: $t_once s), mpop $t_mpop s"
    all_ours+=("$t_ours") all_check+=("$t_check") all_once+=("$t_once") all_mpop+=("$t_mpop")
done
for how in best median; do
    mpop=$(pick "$how" "${all_mpop[@]}")
    check=$(pick "$how" "${all_check[@]}")
    once=$(pick "$how" "${all_once[@]}")
    awk -v how="$how" -v rounds="$ROUNDS" -v f="$(pick "$how" "${all_ours[@]}")" -v c="$check" -v o="$once" \
        -v m="$mpop" 'BEGIN { printf "%s of %d: zora fetch %s s, zora check and file %s s (%.2fx mpop; " \
        "index saved once: %s s, %.2fx), mpop %s s\n", how, rounds, f, c, c / m, o, o / m, m }'
done
