#pragma once
// An IMAP4 client set up for an account: its login and the incoming
// connection of transfer/incoming_connection.h; for a mail check, with the
// password asked for as the check asks and the run's proxy.

#include "maillib/imap4_client.h"
#include "maillib/socket_handler.h"
#include "platform/socks.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

// The client with the handlers it may use. While connected for a check the
// handler in use is registered with the run, so that the stop timer can
// cancel a server call that blocks; the client is closed without a word when
// the components go.
struct ImapComponents {
    ImapComponents() = default;
    ImapComponents(const ImapComponents&) = delete;
    ImapComponents& operator=(const ImapComponents&) = delete;
    ~ImapComponents();

    TIdIOHandlerStack Plain;
    TIdSSLIOHandlerSocketOpenSSL Tls;
    TIdSocksInfo Socks;
    TIdIMAP4 Client; // last: it goes before the handlers it uses
};

// Sets the client up to log in to the account's incoming server with the
// password given (SASL with "Auth. POP", else LOGIN), through the proxy when
// it names one. Throws EIdException for a security mode the account cannot
// have. Returns the handler the client now uses.
TIdIOHandlerStack& SetupImapClient(const TMailAccount& account, const std::string& password,
                                   const TIdSocksInfo& proxy, ImapComponents& imap);

// Check thread: the same with the password from the account when it keeps
// it, else from the session's cache or the prompt (GetAccountPassword), the
// run's copy of the proxy (CheckIncomingProxy) when the option "Use Proxy" is
// on, and the client's reading work moving the run's progress bar.
TIdIOHandlerStack& SetupImapClient(const TMailAccount& account, ImapComponents& imap);

// LOGOUT when connected; a connection that breaks meanwhile is closed
// without a word.
void SignOffImap(TIdIMAP4& client);

} // namespace zora
