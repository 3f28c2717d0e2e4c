#pragma once
// How an account's incoming connection (POP3 or IMAP4) is set up below its
// protocol: the account's security mode, its server, the SOCKS proxy and
// the options' line handling and IP version.

#include "maillib/explicit_tls_client.h"
#include "maillib/socket_handler.h"
#include "platform/socks.h"
#include "store/mail_records.h"

#include <cstdint>
#include <functional>

namespace zora {

// The line length the incoming clients accept; longer lines are split.
inline constexpr int IncomingMaxLineLength = 163840000;

// Gives the client the handler for the account's security mode (the TLS
// handler for modes 1 to 8), its host and port, and puts `socks` (a copy of
// the proxy, none for a direct connection) under that handler: the proxy
// carries the TLS connection, never replaces it. Throws EIdException for a
// security mode the account cannot have. Returns the handler in use.
TIdIOHandlerStack& SetupIncomingConnection(const TMailAccount& account, TIdExplicitTLSClient& client,
                                           TIdIOHandlerStack& plain, TIdSSLIOHandlerSocketOpenSSL& tls,
                                           TIdSocksInfo& socks, const TIdSocksInfo& proxy);

// The reading work of a check's incoming client as the run's progress bar
// shows it: moved in steps of some kilobytes, not with every line read, and
// back to the start with each new message.
std::function<void(TIdWorkMode, std::int64_t)> CheckReadingProgress();

} // namespace zora
