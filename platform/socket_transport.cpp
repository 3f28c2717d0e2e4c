/*
 * Carries a connection's bytes either directly over a TCP socket or through a TLS session on top
 * of it. Connect opens the socket, negotiates with a SOCKS proxy if one is set, and only then
 * starts TLS, so the TLS peer is the target host and not the proxy. From then on tls_ alone
 * decides which path reads, writes and waits take.
 */
#include "platform/net_errors.h"
#include "platform/transport.h"

namespace zora {

namespace {

class SocketTransport final : public Transport {
public:
    void Connect(const ConnectOptions& options) override {
        // Kept because StartTls may be called later and needs the host and TLS settings.
        options_ = options;
        tls_.reset();
        const bool viaProxy = options.Socks.Version != svNoSocks;
        if (viaProxy) {
            socket_.Connect(options.Socks.Host, options.Socks.Port, options.IPVersion,
                            options.ConnectTimeoutMs);
            SocksNegotiate(socket_, options.Socks, options.Host, options.Port, options.ConnectTimeoutMs);
        } else {
            socket_.Connect(options.Host, options.Port, options.IPVersion, options.ConnectTimeoutMs);
        }
        if (options.ImplicitTls) StartTls(options.ConnectTimeoutMs);
    }

    long Receive(char* buffer, std::size_t size, int timeoutMs) override {
        return tls_ ? tls_->Receive(buffer, size, timeoutMs) : socket_.Receive(buffer, size, timeoutMs);
    }

    bool WaitForInput(int timeoutMs) override {
        return tls_ ? tls_->WaitReadable(timeoutMs) : socket_.WaitReadable(timeoutMs);
    }

    void Send(std::string_view bytes, int timeoutMs) override {
        if (tls_) {
            tls_->SendAll(bytes, timeoutMs);
        } else {
            socket_.SendAll(bytes, timeoutMs);
        }
    }

    void StartTls(int timeoutMs) override {
        if (tls_) return;
        auto tls = std::make_unique<TlsSession>(socket_, options_.Tls);
        tls->Handshake(options_.Host, timeoutMs);
        // Set only after the handshake has succeeded, so a failed one leaves TlsActive false.
        tls_ = std::move(tls);
    }

    bool TlsActive() const override { return tls_ != nullptr; }
    void Cancel() override { socket_.Cancel(); }

    void Close() override {
        tls_.reset();
        socket_.Close();
    }

private:
    ConnectOptions options_;
    TcpSocket socket_;
    // Declared after socket_, which it refers to, so that it is destroyed first.
    std::unique_ptr<TlsSession> tls_;
};

} // namespace

std::unique_ptr<Transport> CreateSocketTransport() {
    return std::make_unique<SocketTransport>();
}

} // namespace zora
