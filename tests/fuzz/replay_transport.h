#pragma once
// A transport for the protocol fuzz targets: the server's side is the fuzz
// input, handed over in pieces whatever the client sends, then the
// connection closes. TLS is never offered, so a switch to it fails as a
// handshake would.

#include "maillib/id_exception.h"
#include "maillib/socket_handler.h"
#include "platform/net_errors.h"
#include "platform/transport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace zora::fuzz {

class ReplayTransport : public Transport {
public:
    ReplayTransport(std::string_view server, std::size_t piece) : server_(server), piece_(piece) {}

    void Connect(const ConnectOptions&) override {}
    long Receive(char* buffer, std::size_t size, int) override {
        const std::size_t n = std::min({size, piece_, server_.size()});
        std::memcpy(buffer, server_.data(), n);
        server_.remove_prefix(n);
        return static_cast<long>(n);
    }
    bool WaitForInput(int) override { return true; }
    void Send(std::string_view, int) override {}
    void StartTls(int) override { throw TlsError("no TLS in the fuzz replay"); }
    bool TlsActive() const override { return false; }
    void Cancel() override {}
    void Close() override {}

private:
    std::string_view server_;
    std::size_t piece_;
};

// Gives the client a connection that replays server in pieces; server must
// outlive the client's session.
template <typename Client>
void ReplayServer(Client& client, std::string_view server, std::size_t piece) {
    auto* io = new TIdSSLIOHandlerSocketOpenSSL;
    io->SetTransportFactory([server, piece]() -> std::unique_ptr<Transport> {
        return std::make_unique<ReplayTransport>(server, piece);
    });
    client.SetIOHandler(io, true);
}

// One step of a session: it works, or fails with the client's own error or a
// network error. Any other exception leaves, and the fuzzer reports it.
inline void Step(const std::function<void()>& step) {
    try {
        step();
    } catch (const EIdException&) {
    } catch (const NetError&) {
    }
}

} // namespace zora::fuzz
