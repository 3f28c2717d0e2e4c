/*
 * Keeps the function that reads the proxy options, and the running check's copy of its result.
 */
#include "transfer/incoming_proxy.h"

namespace zora {

namespace {

std::function<TIdSocksInfo()>& Source() {
    // Created at the first call, so it is ready whenever the source is set.
    static std::function<TIdSocksInfo()> source;
    return source;
}

} // namespace

TIdSocksInfo CheckIncomingProxy;

void SetIncomingProxySource(std::function<TIdSocksInfo()> source) {
    Source() = std::move(source);
}

TIdSocksInfo ReadIncomingProxy() {
    return Source() ? Source()() : TIdSocksInfo{};
}

} // namespace zora
