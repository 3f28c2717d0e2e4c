#pragma once
// The SOCKS proxies of the options ("proxy.ini") as the sending threads
// read them. The options belong to the main window; the main thread
// publishes them here whenever they are loaded or changed, and any thread
// takes a copy.

#include "platform/socks.h"

namespace zora {

// Main thread.
void PublishProxies(const TIdSocksInfo& incoming, const TIdSocksInfo& outgoing);

// Any thread: copies of what was published last (no proxy before that).
TIdSocksInfo PublishedIncomingProxy();
TIdSocksInfo PublishedOutgoingProxy();

} // namespace zora
