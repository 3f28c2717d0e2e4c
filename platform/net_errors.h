#pragma once
// Failures of the network layer. Every message names what failed and why in
// words a user can act on; none ever holds a password.

#include <stdexcept>
#include <string>

namespace zora {

// Any failure to connect, read or write; SystemError() is the errno behind it,
// or 0.
class NetError : public std::runtime_error {
public:
    explicit NetError(const std::string& message, int systemError = 0)
        : std::runtime_error(message), systemError_(systemError) {}
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

// A connect, read, write or handshake took longer than its time-out.
class NetTimeout : public NetError {
public:
    using NetError::NetError;
};

// Another thread cancelled the connection while it was in use.
class NetCancelled : public NetError {
public:
    using NetError::NetError;
};

// The TLS handshake failed or the server's certificate was refused.
class TlsError : public NetError {
public:
    using NetError::NetError;
};

// The SOCKS proxy refused or broke the negotiation.
class SocksError : public NetError {
public:
    using NetError::NetError;
};

} // namespace zora
