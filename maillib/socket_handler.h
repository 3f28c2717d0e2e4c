#pragma once
// Line I/O over a network connection: the plain socket handler and the TLS
// handler with its pass-through switch. The bytes go through a Transport of
// the platform; tests hand in a scripted one.

#include "maillib/line_io.h"
#include "platform/transport.h"

#include <functional>
#include <memory>
#include <mutex>

namespace zora {

using TransportFactory = std::function<std::unique_ptr<Transport>()>;

class TIdIOHandlerStack : public TIdIOHandler {
public:
    TIdIOHandlerStack();
    ~TIdIOHandlerStack() override;

    // Milliseconds; 0 means the default of 30 s.
    int ConnectTimeout = 0;
    TIdIPVersion IPVersion = Id_IPv4;
    // The SOCKS proxy to go through (not owned); none or svNoSocks: direct.
    TIdSocksInfo* TransparentProxy = nullptr;

    // Connects to Host and Port.
    void Open() override;
    void Close() override;
    bool Readable(int timeoutMs = IdTimeoutDefault) override;

    // Any thread: a connect, read or write in progress ends at once with
    // NetCancelled. The owning thread still closes the handler. The next
    // Open starts afresh, unless forGood: a run that is cancelled before it
    // reached its Open must not connect after all.
    void Cancel(bool forGood = false);

    // Where new transports come from; the platform's sockets by default.
    void SetTransportFactory(TransportFactory factory) { factory_ = std::move(factory); }

protected:
    long ReadFromSource(int timeoutMs) override;
    void WriteDirect(std::string_view bytes) override;
    virtual ConnectOptions MakeConnectOptions() const;
    Transport* ActiveTransport() const { return transport_.get(); }

private:
    TransportFactory factory_;
    std::unique_ptr<Transport> transport_;
    std::mutex cancelMutex_; // Cancel() against replacing transport_
    bool cancelRequested_ = false;
    bool cancelledForGood_ = false;
};

class TIdSSLIOHandlerSocketOpenSSL : public TIdIOHandlerStack {
public:
    TlsOptions SSLOptions;

    // While on, the connection is plain; switching it off on an open
    // connection runs the TLS handshake (STARTTLS, STLS).
    bool PassThrough() const { return passThrough_; }
    void SetPassThrough(bool value);
    void StartSSL() { SetPassThrough(false); }

protected:
    ConnectOptions MakeConnectOptions() const override;

private:
    bool passThrough_ = true;
};

} // namespace zora
