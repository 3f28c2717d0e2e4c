#pragma once
// Points a mail client at one of the test peers: a TLS handler that trusts
// the test CA, the name the peers' certificate carries, the port of peers.env.

#include "maillib/explicit_tls_client.h"
#include "maillib/socket_handler.h"
#include "tests/support/peers.h"

#include <string>

namespace zora::test {

inline void PointAtPeer(TIdExplicitTLSClient& client, const std::string& portKey, TIdUseTLS mode) {
    const std::string caFile = PeerValue("CA_FILE");
    auto* tls = new TIdSSLIOHandlerSocketOpenSSL;
    tls->SSLOptions.RootCertFile = caFile;
    client.SetIOHandler(tls, true);
    client.SetUseTLS(mode);
    client.Host = PeerValue("TLS_HOST");
    client.Port = PeerPort(portKey);
    client.ReadTimeout = 20000;
}

} // namespace zora::test
