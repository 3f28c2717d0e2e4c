#pragma once
// What the POP3 and the IMAP client of an account share in their set-up: the
// server, the security mode with its certificate check, the SOCKS proxy of
// the options, the line handling and the IP version.

#include "maillib/explicit_tls_client.h"
#include "maillib/socket_handler.h"
#include "platform/socks.h"
#include "store/mail_records.h"

#include <cstdint>
#include <functional>

namespace zora {

// The reading work of an incoming client as the run's progress bar shows it:
// moved in steps of some kilobytes, not with every line read, and back to
// the start with each new message.
std::function<void(TIdWorkMode, std::int64_t)> CheckReadingProgress();

// The line length an incoming client accepts; longer lines are split.
inline constexpr int IncomingMaxLineLength = 163840000;

// Points the client at the account's server through the plain handler (mode
// 0) or the TLS handler, with `proxy` as its SOCKS proxy when the option "Use
// Proxy" is on. Throws EIdException for a security mode the account cannot
// have. Returns the handler the client now uses.
TIdIOHandlerStack& SetupIncomingConnection(const TMailAccount& account, TIdIOHandlerStack& plain,
                                           TIdSocksInfo& socks, TIdExplicitTLSClient& client,
                                           TIdSSLIOHandlerSocketOpenSSL& tls, const TIdSocksInfo& proxy);

} // namespace zora
