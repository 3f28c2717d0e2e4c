#pragma once
// The security modes an account chooses for a connection (its incoming and
// its SMTP one): 0 plain, 1 to 4 TLS from the first byte, 5 to 8 a required
// upgrade of the plain connection (STLS, STARTTLS). The method each mode
// names is kept for the accounts dialog; the TLS layer connects with TLS 1.2
// or newer whatever the method says.

#include "maillib/explicit_tls_client.h"
#include "platform/tls.h"

#include <optional>

namespace zora {

struct SecurityMode {
    TIdUseTLS UseTLS = utNoTLSSupport;
    TIdSSLVersion Method = sslvSSLv23;
};

// None for a number outside 0 to 8 (a hand-edited account file): such an
// account does not connect rather than guess how much security it wanted.
std::optional<SecurityMode> SecurityModeFor(int mode);
// The same, throwing EIdException that asks to choose a mode for a number
// outside 0 to 8.
SecurityMode RequiredSecurityMode(int mode);

} // namespace zora
