# shellcheck shell=bash
# dovecot (IMAP and POP3) with passwd-file users and maildirs. Source it.
# Needs PEERS_DIR, PKI_DIR; start_dovecot IMAP IMAPS POP3 POP3S starts it.

# The uid that owns the mail: dovecot never gives mail access to root.
mail_owner() {
    if [ "$(id -u)" = 0 ]; then MAIL_UID=$(id -u nobody) MAIL_GID=$(id -g nobody)
    else MAIL_UID=$(id -u) MAIL_GID=$(id -g); fi
}

# mail_root: where the homes go. Under the build tree, unless the mail owner
# cannot reach it there (a 0700 folder above it when run as root).
mail_root() {
    if [ "$(id -u)" != 0 ] || runuser -u nobody -- test -x "$PEERS_DIR/mail" 2>/dev/null; then
        echo "$PEERS_DIR/mail"
    else
        local tmp
        tmp=$(mktemp -d /tmp/zora-peers-mail.XXXXXX)
        chmod 755 "$tmp"
        chown "$MAIL_UID:$MAIL_GID" "$tmp"
        echo "$tmp" >"$PEERS_DIR/mail-outside"
        echo "$tmp"
    fi
}

# add_mail_user NAME PASSWORD-FIELD: a home with the user's passwd-file and
# an empty maildir.
add_mail_user() {
    local home=$MAIL_ROOT/$1
    mkdir -p "$home/Maildir"/{cur,new,tmp}
    chown -R "$MAIL_UID:$MAIL_GID" "$home"
    echo "$1:$2:$MAIL_UID:$MAIL_GID::$home::" >"$home/passwd"
}

write_dovecot_conf() {
    local d=$1 imap=$2 imaps=$3 pop3=$4 pop3s=$5
    cat >"$d/dovecot.conf" <<CONF
base_dir = $d/run
state_dir = $d/state
log_path = $d/dovecot.log
info_log_path = $d/dovecot.log
protocols = imap pop3
listen = 127.0.0.1
ssl = yes
ssl_cert = <$PKI_DIR/server.crt
ssl_key = <$PKI_DIR/server.key
ssl_dh = </usr/share/dovecot/dh.pem
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login apop
# One passwd-file per user, in its home: dovecot reads a shared file again
# at most once a second, so a user that a test adds could be unknown for a
# moment; a file it has never seen it reads at once.
passdb {
  driver = passwd-file
  args = username_format=%u $MAIL_ROOT/%u/passwd
}
userdb {
  driver = passwd-file
  args = username_format=%u $MAIL_ROOT/%u/passwd
}
first_valid_uid = 1
mail_location = maildir:~/Maildir
# Named, so that a user's passwd-file can give it another hierarchy
# separator ("namespace/inbox/separator=/" in its last field).
namespace inbox {
  inbox = yes
  separator = .
}
pop3_uidl_format = %08Xu%08Xv
# Persistent login processes: a client that speaks right after start must
# get the real greeting, not "Waiting for authentication process".
service imap-login {
  service_count = 0
  process_min_avail = 1
  inet_listener imap {
    address = 127.0.0.1
    port = $imap
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $imaps
    ssl = yes
  }
  # An address the server certificate does not name, for refusal tests.
  inet_listener imap_unnamed {
    address = 127.0.0.2
    port = $imap
  }
  inet_listener imaps_unnamed {
    address = 127.0.0.2
    port = $imaps
    ssl = yes
  }
  # The server of a site that wants passwords under TLS only.
  inet_listener imap_tls_only {
    address = 127.0.0.3
    port = $imap
  }
}
local 127.0.0.3 {
  disable_plaintext_auth = yes
}
# Tests try wrong passwords on purpose, all from 127.0.0.1: without this,
# the penalty for them would slow every later login of every test.
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service pop3-login {
  service_count = 0
  process_min_avail = 1
  inet_listener pop3 {
    address = 127.0.0.1
    port = $pop3
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = $pop3s
    ssl = yes
  }
}
CONF
    if [ "$(id -u)" != 0 ]; then # one user for every service, and no chroot
        cat >>"$d/dovecot.conf" <<CONF
default_internal_user = $(id -un)
default_internal_group = $(id -gn)
default_login_user = $(id -un)
service anvil {
  chroot =
}
service imap-login {
  chroot =
}
service pop3-login {
  chroot =
}
CONF
    fi
}

# start_dovecot IMAP IMAPS POP3 POP3S: false when it did not come up.
start_dovecot() {
    local d=$PEERS_DIR/dovecot
    mkdir -p "$d"/{run,state}
    write_dovecot_conf "$d" "$@"
    start_server dovecot "$d/stdout.log" /usr/sbin/dovecot -c "$d/dovecot.conf" -F
    wait_tcp "$SERVER_PID" "$1" "* OK *ready.*" && wait_tcp "$SERVER_PID" "$3" "+OK *ready.*" && return 0
    echo "dovecot did not come up:" >&2
    tail -n 20 "$d/dovecot.log" "$d/stdout.log" >&2
    return 1
}
