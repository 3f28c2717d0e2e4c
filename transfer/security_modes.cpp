#include "transfer/security_modes.h"

#include <array>

namespace zora {

std::optional<SecurityMode> SecurityModeFor(int mode) {
    static constexpr std::array<TIdSSLVersion, 4> kMethods{sslvSSLv2, sslvSSLv23, sslvSSLv3, sslvTLSv1};
    if (mode == 0) return SecurityMode{};
    if (mode >= 1 && mode <= 4) return SecurityMode{utUseImplicitTLS, kMethods[mode - 1]};
    if (mode >= 5 && mode <= 8) return SecurityMode{utUseRequireTLS, kMethods[mode - 5]};
    return std::nullopt;
}

} // namespace zora
