#pragma once
// The byte stream under a mail connection: a TCP socket, optionally through
// a SOCKS proxy, optionally with TLS from the start or switched on later.
// The message library reads and writes through this interface only, so its
// protocol code runs the same over a real socket and over a scripted one.

#include "platform/socks.h"
#include "platform/tcp_socket.h"
#include "platform/tls.h"

#include <memory>
#include <string>
#include <string_view>

namespace zora {

// Defaults for every connection.
inline constexpr int IdConnectTimeoutDefault = 30000; // ms
inline constexpr int IdReadTimeoutDefault = 60000;    // ms

struct ConnectOptions {
    std::string Host;
    int Port = 0;
    TIdIPVersion IPVersion = Id_IPv4;
    int ConnectTimeoutMs = IdConnectTimeoutDefault;
    // Followed when its Version is not svNoSocks.
    TIdSocksInfo Socks;
    // TLS right after connecting; otherwise plain until StartTls().
    bool ImplicitTls = false;
    TlsOptions Tls;
};

class Transport {
public:
    virtual ~Transport() = default;

    virtual void Connect(const ConnectOptions& options) = 0;
    // Bytes read (> 0), 0 once the peer has closed, -1 when nothing came
    // within timeoutMs.
    virtual long Receive(char* buffer, std::size_t size, int timeoutMs) = 0;
    // True when a Receive would not wait; false on time-out, never an error.
    virtual bool WaitForInput(int timeoutMs) = 0;
    virtual void Send(std::string_view bytes, int timeoutMs) = 0;
    // Switches a plain connection to TLS (STARTTLS, STLS).
    virtual void StartTls(int timeoutMs) = 0;
    virtual bool TlsActive() const = 0;
    // Any thread: ends every wait at once with NetCancelled.
    virtual void Cancel() = 0;
    // Owning thread only.
    virtual void Close() = 0;
};

// The real one: POSIX sockets, our SOCKS client, OpenSSL.
std::unique_ptr<Transport> CreateSocketTransport();

} // namespace zora
