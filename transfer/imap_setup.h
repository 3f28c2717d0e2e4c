#pragma once
// The IMAP client of a mail check and how an account sets it up: as the POP3
// client is set up, with the SASL login in place of APOP when the account's
// "Auth. POP" is on, else LOGIN.

#include "maillib/imap4_client.h"
#include "maillib/socket_handler.h"
#include "platform/socks.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

// An IMAP client with the handlers it may use. While connected for a check
// the handler in use is registered with the run, so that the stop timer can
// cancel a server call that blocks; the client closes without LOGOUT when
// the components go.
struct ImapComponents {
    ImapComponents();
    ImapComponents(const ImapComponents&) = delete;
    ImapComponents& operator=(const ImapComponents&) = delete;
    ~ImapComponents();

    TIdIOHandlerStack Plain;
    TIdSSLIOHandlerSocketOpenSSL Tls;
    TIdSocksInfo Socks;
    TIdIMAP4 Client; // last: it goes before the handlers it uses
};

// LOGOUT when connected; a connection that breaks meanwhile is closed
// without a word.
void SignOffImap(TIdIMAP4& client);

// Applies the account with the given password and proxy. Throws EIdException
// for a security mode the account cannot have. Returns the handler the
// client now uses.
TIdIOHandlerStack& ApplyImapAccount(const TMailAccount& account, const std::string& password,
                                    const TIdSocksInfo& proxy, ImapComponents& imap);

// Check thread: the password from the account when it keeps it, else from the
// session's cache or the prompt (GetAccountPassword); the run's copy of the
// proxy (CheckIncomingProxy).
TIdIOHandlerStack& SetupImapClient(const TMailAccount& account, ImapComponents& imap);

} // namespace zora
