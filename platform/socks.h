#pragma once
// Our SOCKS client: versions 4, 4A and 5, the latter with or without user
// name and password (RFC 1928, RFC 1929).

#include "platform/tcp_socket.h"

#include <string>

namespace zora {

enum TSocksVersion { svNoSocks, svSocks4, svSocks4A, svSocks5 };
enum TSocksAuthentication { saNoAuthentication, saUsernamePassword };

// The proxy a connection goes through; svNoSocks connects directly.
struct TIdSocksInfo {
    std::string Host;
    int Port = 1080;
    std::string Username;
    std::string Password;
    TSocksAuthentication Authentication = saNoAuthentication;
    TSocksVersion Version = svNoSocks;
};

// On a socket connected to the proxy, asks it to connect to host:port.
// SOCKS 4 resolves the host here (IPv4 only); SOCKS 4A and 5 let the proxy
// resolve names. Throws SocksError on a refusal, NetTimeout after timeoutMs.
void SocksNegotiate(TcpSocket& proxy, const TIdSocksInfo& socks, const std::string& host, int port,
                    int timeoutMs);

} // namespace zora
