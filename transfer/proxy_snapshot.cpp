/*
 * Keeps one copy of both proxies behind a single mutex, so a reader never meets a half-written
 * one.
 */
#include "transfer/proxy_snapshot.h"

#include <mutex>

namespace zora {

namespace {

std::mutex SnapshotMutex;
TIdSocksInfo Incoming;
TIdSocksInfo Outgoing;

} // namespace

void PublishProxies(const TIdSocksInfo& incoming, const TIdSocksInfo& outgoing) {
    const std::lock_guard lock(SnapshotMutex);
    Incoming = incoming;
    Outgoing = outgoing;
}

TIdSocksInfo PublishedIncomingProxy() {
    const std::lock_guard lock(SnapshotMutex);
    // The copy is made before the lock is released.
    return Incoming;
}

TIdSocksInfo PublishedOutgoingProxy() {
    const std::lock_guard lock(SnapshotMutex);
    return Outgoing;
}

} // namespace zora
