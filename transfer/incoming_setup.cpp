/*
 * Sets up an account's client for its server and reports reading progress in steps. An unknown
 * security mode throws before anything is changed. Otherwise the mode decides the handler, and the
 * options decide whether the proxy is used and which IP version.
 */
#include "transfer/incoming_setup.h"

#include "core/settings_store.h"
#include "transfer/check_run.h"
#include "transfer/security_modes.h"

#include <algorithm>
#include <limits>

namespace zora {

namespace {
constexpr std::int64_t kProgressStep = 32 * 1024;
} // namespace

std::function<void(TIdWorkMode, std::int64_t)> CheckReadingProgress() {
    return [shown = std::int64_t{0}](TIdWorkMode mode, std::int64_t count) mutable {
        if (mode != wmRead) return;
        // The count restarts with a message, so a fall shows a new one: after 66000, a count of
        // 500 sets this back to 0, and the next report comes at 32768 or more.
        if (count < shown) shown = 0; // a new message
        if (count - shown < kProgressStep) return;
        shown = count;
        // The bar takes an int, so a larger count is capped at the highest int instead of
        // overflowing.
        CheckProgress(static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max())));
    };
}

TIdIOHandlerStack& SetupIncomingConnection(const TMailAccount& account, TIdIOHandlerStack& plain,
                                           TIdSocksInfo& socks, TIdExplicitTLSClient& client,
                                           TIdSSLIOHandlerSocketOpenSSL& tls, const TIdSocksInfo& proxy) {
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

    // Held once, so the proxy and the IP version come from the same settings.
    const auto settings = CurrentSettings();
    // With the option off, an empty record replaces whatever an earlier set-up left here. The
    // handler points at this object, which must therefore outlive its use.
    socks = settings->UseProxy ? proxy : TIdSocksInfo{};
    handler->TransparentProxy = &socks;
    handler->MaxLineLength = IncomingMaxLineLength;
    handler->MaxLineAction = maSplit;
    client.IPVersion = settings->UseIPv6 ? Id_IPv6 : Id_IPv4;
    return *handler;
}

} // namespace zora
