#include "transfer/incoming_connection.h"

#include "core/settings_store.h"
#include "transfer/security_modes.h"

namespace zora {

TIdIOHandlerStack& SetupIncomingConnection(const TMailAccount& account, TIdExplicitTLSClient& client,
                                           TIdIOHandlerStack& plain, TIdSSLIOHandlerSocketOpenSSL& tls,
                                           TIdSocksInfo& socks, const TIdSocksInfo& proxy) {
    const std::optional<SecurityMode> mode = SecurityModeFor(account.IncomingSslMode);
    if (!mode)
        throw EIdException("The account's security mode " + std::to_string(account.IncomingSslMode) +
                           " is unknown; choose one in the account's settings.");
    TIdIOHandlerStack* handler = &plain;
    if (mode->UseTLS != utNoTLSSupport) {
        tls.SSLOptions.Method = mode->Method;
        handler = &tls;
    }
    client.SetIOHandler(handler);
    // Before the port: a change of mode moves a port that holds the other default.
    client.SetUseTLS(mode->UseTLS);
    client.Host = account.IncomingHost;
    client.Port = account.IncomingPort;

    socks = proxy;
    handler->TransparentProxy = &socks;
    handler->MaxLineLength = IncomingMaxLineLength;
    handler->MaxLineAction = maSplit;
    client.IPVersion = CurrentSettings()->UseIPv6 ? Id_IPv6 : Id_IPv4;
    return *handler;
}

} // namespace zora
