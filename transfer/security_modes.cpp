/*
 * Splits an account's mode number into the point where TLS starts and the method stored with it;
 * RequiredSecurityMode turns the empty result into an exception.
 */
#include "transfer/security_modes.h"

#include <array>
#include <string>

namespace zora {

std::optional<SecurityMode> SecurityModeFor(int mode) {
    static constexpr std::array<TIdSSLVersion, 4> kMethods{sslvSSLv2, sslvSSLv23, sslvSSLv3, sslvTLSv1};
    if (mode == 0) return SecurityMode{};
    if (mode >= 1 && mode <= 4) return SecurityMode{utUseImplicitTLS, kMethods[mode - 1]};
    // Both ranges index the same table from 0: mode 6 gives kMethods[1], sslvSSLv23, as mode 2
    // does.
    if (mode >= 5 && mode <= 8) return SecurityMode{utUseRequireTLS, kMethods[mode - 5]};
    return std::nullopt;
}

SecurityMode RequiredSecurityMode(int mode) {
    const std::optional<SecurityMode> known = SecurityModeFor(mode);
    if (!known)
        throw EIdException("The account's security mode " + std::to_string(mode) +
                           " is unknown; choose one in the account's settings.");
    return *known;
}

} // namespace zora
