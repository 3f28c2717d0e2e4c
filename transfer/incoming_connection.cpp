/*
 * Sets up an incoming client below its protocol and supplies the callback that shows its reading
 * progress. The set-up looks up the security mode first, so an unknown one throws before the
 * client is touched. It then picks the plain or TLS handler, points the client at the server and
 * lays the proxy under the handler. The caller owns all the objects passed in.
 */
#include "transfer/incoming_connection.h"

#include "core/settings_store.h"
#include "transfer/check_run.h"
#include "transfer/security_modes.h"

#include <algorithm>
#include <limits>

namespace zora {

namespace {
// The bar moves in steps of this many bytes, not with every line read.
constexpr std::int64_t kProgressStep = 32 * 1024;
} // namespace

std::function<void(TIdWorkMode, std::int64_t)> CheckReadingProgress() {
    // The count last shown lives in the callback itself, so each one returned here starts at 0.
    // Counts of 10000, 33000, 60000 and 66000 move the bar twice: at 33000, and at 66000, which is
    // 33000 further and so past the step of 32768.
    return [shown = std::int64_t{0}](TIdWorkMode mode, std::int64_t count) mutable {
        if (mode != wmRead) return;
        if (count < shown) shown = 0; // a new message
        if (count - shown < kProgressStep) return;
        shown = count;
        CheckProgress(static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max())));
    };
}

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

    // The handler keeps a pointer to this copy, not to the proxy argument, so the copy must live
    // as long as the handler may use it.
    socks = proxy;
    handler->TransparentProxy = &socks;
    handler->MaxLineLength = IncomingMaxLineLength;
    handler->MaxLineAction = maSplit;
    client.IPVersion = CurrentSettings()->UseIPv6 ? Id_IPv6 : Id_IPv4;
    return *handler;
}

} // namespace zora
