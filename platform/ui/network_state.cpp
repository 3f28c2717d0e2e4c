/*
 * Reads Qt's reachability, loading the backend when none is there yet; unknown or local-only
 * reachability counts as connected.
 */
#include "platform/ui/network_state.h"

#include <QNetworkInformation>

namespace zora {

bool IsInternetConnected() {
    if (QNetworkInformation::instance() == nullptr && !QNetworkInformation::loadDefaultBackend()) return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace zora
