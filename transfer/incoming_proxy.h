#pragma once
// The SOCKS proxy of the incoming connections, from the options ("proxy.ini").
// Those options belong to the main window, above the transfer: the start-up
// hands in how to read them, and each check run takes a copy as it starts,
// on the main thread, so that the options dialog may change them meanwhile.

#include "platform/socks.h"

#include <functional>

namespace zora {

// Main thread, before any run.
void SetIncomingProxySource(std::function<TIdSocksInfo()> source);

// Main thread: the proxy as the options say now; svNoSocks without a source.
TIdSocksInfo ReadIncomingProxy();

// The running check's copy; written by StartMailCheck before the run starts.
extern TIdSocksInfo CheckIncomingProxy;

} // namespace zora
