#pragma once
// The POP3 client of a mail check and how an account sets it up: login,
// server, TLS, the SOCKS proxy of the options, line handling, IP version.

#include "maillib/pop3_client.h"
#include "maillib/socket_handler.h"
#include "platform/socks.h"
#include "store/mail_records.h"

namespace zora {

// The check's POP3 client with the handlers it may use. The handler in use
// is registered with the run while connected, so that the stop timer can
// cancel a server call that blocks; the client closes without QUIT when the
// components go.
struct Pop3Components {
    // The client's reading work moves the run's progress bar.
    Pop3Components();
    Pop3Components(const Pop3Components&) = delete;
    Pop3Components& operator=(const Pop3Components&) = delete;
    ~Pop3Components();

    TIdIOHandlerStack Plain;
    TIdSSLIOHandlerSocketOpenSSL Tls;
    TIdSocksInfo Socks;
    TIdPOP3 Client; // last: it goes before the handlers it uses
};

// Check thread. Takes the password from the account when it keeps it, else
// from the session's cache or the prompt (GetAccountPassword). The proxy is
// the run's copy (CheckIncomingProxy) when the option "Use Proxy" is on.
// Throws EIdException for a security mode the account cannot have. Returns
// the handler the client now uses.
// The same with the password and the proxy given (used when the proxy
// option is on), for a login outside a check run.
TIdIOHandlerStack& ConfigurePop3Client(const TMailAccount& account, const std::string& password,
                                       const TIdSocksInfo& proxy, TIdIOHandlerStack& plain,
                                       TIdSocksInfo& socks, TIdPOP3& client,
                                       TIdSSLIOHandlerSocketOpenSSL& tls);

TIdIOHandlerStack& SetupPop3Client(const TMailAccount& account, TIdIOHandlerStack& plain, TIdSocksInfo& socks,
                                   TIdPOP3& client, TIdSSLIOHandlerSocketOpenSSL& tls);

} // namespace zora
