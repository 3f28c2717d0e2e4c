#pragma once
// TLS over a connected TcpSocket, through OpenSSL 3. The server's chain must
// lead to one of the system's trusted roots (or to the extra CA file) and its
// certificate must name the host. Every method the settings offer connects
// with TLS 1.2 or newer; older protocols are refused.

#include "platform/tcp_socket.h"

#include <memory>
#include <string>
#include <string_view>

namespace zora {

// The methods an account can choose. All of them mean "TLS 1.2 or newer":
// the protocols they once named are broken and no longer offered.
enum TIdSSLVersion { sslvSSLv2, sslvSSLv23, sslvSSLv3, sslvTLSv1 };

struct TlsOptions {
    TIdSSLVersion Method = sslvSSLv23;
    // A PEM file of further trusted roots, used beside the system's.
    std::string RootCertFile;
};

class TlsSession {
public:
    TlsSession(TcpSocket& socket, const TlsOptions& options);
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;
    ~TlsSession();

    // Runs the handshake and checks the certificate against host (a name or
    // an address literal). Throws TlsError, NetTimeout or NetCancelled.
    void Handshake(const std::string& host, int timeoutMs);

    // Same contracts as TcpSocket's.
    long Receive(char* buffer, std::size_t size, int timeoutMs);
    void SendAll(std::string_view bytes, int timeoutMs);
    bool WaitReadable(int timeoutMs);

    // The protocol agreed on, such as "TLSv1.3".
    std::string Protocol() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    TcpSocket& socket_;
};

} // namespace zora
