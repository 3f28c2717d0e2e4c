#!/bin/bash
# Starts every test peer on free loopback ports and writes PEERS_DIR/peers.env.
#   peers_start.sh PEERS_DIR CUT_PROXY_BIN
# Everything lives in PEERS_DIR (made anew); peers_stop.sh PEERS_DIR ends it.
set -euo pipefail
PEERS_SRC=$(cd "$(dirname "$0")" && pwd)
PEERS_DIR=$(realpath -m "$1")
CUTPROXY_BIN=$2
for lib in procs pki dovecot smtp socks webdav; do
    # shellcheck source=/dev/null
    source "$PEERS_SRC/lib/$lib.sh"
done

[ -f "$PEERS_DIR/pids" ] && bash "$PEERS_SRC/peers_stop.sh" "$PEERS_DIR"
rm -rf "$PEERS_DIR"
mkdir -p "$PEERS_DIR"/{pki,mail,dovecot}
PKI_DIR=$PEERS_DIR/pki
make_pki "$PKI_DIR"

# Mail users: USER has a hashed password (so APOP must fail for it),
# APOP_USER a plain one that APOP can use.
mail_owner
MAIL_ROOT=$(mail_root)
MAIN_USER=alice MAIN_PASSWORD=$(random_secret)
APOP_USER=bob APOP_PASSWORD=$(random_secret)
SOCKS_USER=carol SOCKS_PASSWORD=$(random_secret)
add_mail_user "$MAIN_USER" "{SHA512-CRYPT}$(openssl passwd -6 "$MAIN_PASSWORD")"
add_mail_user "$APOP_USER" "{PLAIN}$APOP_PASSWORD"

trap 'bash "$PEERS_SRC/peers_stop.sh" "$PEERS_DIR" >/dev/null' ERR

# A port picked here can be taken by someone else before the server binds it:
# then everything starts again on new ports.
started=""
for attempt in 1 2 3; do
    read -r IMAP_PORT IMAPS_PORT POP3_PORT POP3S_PORT SOCKS_PORT SOCKS_AUTH_PORT < <(free_ports 6)
    if start_dovecot "$IMAP_PORT" "$IMAPS_PORT" "$POP3_PORT" "$POP3S_PORT" &&
        start_smtp "$MAIN_USER" "$MAIN_PASSWORD" &&
        start_webdav &&
        start_dante "$SOCKS_PORT" &&
        start_microsocks "$SOCKS_AUTH_PORT" "$SOCKS_USER" "$SOCKS_PASSWORD"; then
        started=yes
        break
    fi
    echo "attempt $attempt failed; starting again" >&2
    stop_recorded || true
done
if [ -z "$started" ]; then
    echo "the test peers did not start" >&2
    exit 1
fi

P=$PKI_DIR
{
    echo "HOST=127.0.0.1"
    echo "TLS_HOST=localhost"
    echo "CA_FILE=$P/ca.crt"
    echo "SERVER_CERT=$P/server.crt"
    echo "SERVER_KEY=$P/server.key"
    echo "WRONG_HOST_NAME=wrong.example.test"
    echo "WRONG_HOST_CERT=$P/wrong-host.crt"
    echo "WRONG_HOST_KEY=$P/wrong-host.key"
    echo "EXPIRED_CERT=$P/expired.crt"
    echo "EXPIRED_KEY=$P/expired.key"
    echo "SELF_SIGNED_CERT=$P/self-signed.crt"
    echo "SELF_SIGNED_KEY=$P/self-signed.key"
    echo "USER=$MAIN_USER"
    echo "PASSWORD=$MAIN_PASSWORD"
    echo "MAILDIR=$MAIL_ROOT/$MAIN_USER/Maildir"
    echo "APOP_USER=$APOP_USER"
    echo "APOP_PASSWORD=$APOP_PASSWORD"
    echo "APOP_MAILDIR=$MAIL_ROOT/$APOP_USER/Maildir"
    echo "MAIL_ROOT=$MAIL_ROOT"
    echo "MAIL_UID=$MAIL_UID"
    echo "MAIL_GID=$MAIL_GID"
    echo "IMAP_PORT=$IMAP_PORT"
    echo "IMAPS_PORT=$IMAPS_PORT"
    echo "UNNAMED_HOST=127.0.0.2"
    echo "TLS_ONLY_HOST=127.0.0.3"
    echo "POP3_PORT=$POP3_PORT"
    echo "POP3S_PORT=$POP3S_PORT"
    cat "$PEERS_DIR/smtp/ports.env"
    echo "SMTP_USER=$MAIN_USER"
    echo "SMTP_PASSWORD=$MAIN_PASSWORD"
    echo "SMTP_OUT_DIR=$PEERS_DIR/smtp/received"
    cat "$PEERS_DIR/webdav/ports.env"
    echo "WEBDAV_OTHER_HOST=127.0.0.2"
    echo "WEBDAV_ROOT=$PEERS_DIR/webdav/root"
    echo "SOCKS_PORT=$SOCKS_PORT"
    echo "SOCKS_AUTH_PORT=$SOCKS_AUTH_PORT"
    echo "SOCKS_USER=$SOCKS_USER"
    echo "SOCKS_PASSWORD=$SOCKS_PASSWORD"
    echo "CUTPROXY_BIN=$CUTPROXY_BIN"
} >"$PEERS_DIR/peers.env.tmp"
mv "$PEERS_DIR/peers.env.tmp" "$PEERS_DIR/peers.env"

# Our caller (CTest) may die without running peers_stop; then the watcher does.
RUN_ID=$(random_secret)
echo "$RUN_ID" >"$PEERS_DIR/run-id"
setsid bash "$PEERS_SRC/lib/watch.sh" "$PEERS_DIR" "$PPID" "$RUN_ID" </dev/null >>"$PEERS_DIR/watch.log" 2>&1 &
echo "test peers up: $(cut -d' ' -f1 "$PEERS_DIR/pids" | tr '\n' ' ')"
