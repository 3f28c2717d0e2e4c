#pragma once
// An IMAP4 client set up for an account: its login and the incoming
// connection of transfer/incoming_connection.h.

#include "maillib/imap4_client.h"
#include "maillib/socket_handler.h"
#include "platform/socks.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

// The client with the handlers it may use; closed without a word when the
// components go.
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
// have.
void SetupImapClient(const TMailAccount& account, const std::string& password, const TIdSocksInfo& proxy,
                     ImapComponents& imap);

} // namespace zora
