/*
 * Carries the handler's bytes over a Transport that Open creates and Close gives up, with TLS
 * added in the derived handler. The owning thread opens, reads, writes and closes, while Cancel
 * may come from another thread. cancelMutex_ therefore guards the cancel flags and each
 * replacement of transport_, but is not held during a blocking connect, read or write, because
 * Cancel needs it to interrupt them.
 */
#include "maillib/socket_handler.h"

#include "platform/net_errors.h"

namespace zora {

TIdIOHandlerStack::TIdIOHandlerStack() : factory_(CreateSocketTransport) {}

TIdIOHandlerStack::~TIdIOHandlerStack() {
    Close();
}

ConnectOptions TIdIOHandlerStack::MakeConnectOptions() const {
    ConnectOptions options;
    options.Host = Host;
    options.Port = Port;
    options.IPVersion = IPVersion;
    options.ConnectTimeoutMs = ConnectTimeout > 0 ? ConnectTimeout : IdConnectTimeoutDefault;
    if (TransparentProxy != nullptr) options.Socks = *TransparentProxy;
    return options;
}

void TIdIOHandlerStack::Open() {
    Close();
    {
        std::lock_guard lock(cancelMutex_);
        // After Cancel(true) the flag starts out true again, so the check below raises before any
        // connect.
        cancelRequested_ = cancelledForGood_; // a cancel from an earlier session goes
    }
    TIdIOHandler::Open();
    std::unique_ptr<Transport> transport = factory_();
    {
        std::lock_guard lock(cancelMutex_);
        // Checking the flag and storing the transport under one lock leaves no gap: an earlier
        // Cancel is seen here, and a later one finds transport_ and cancels it.
        if (cancelRequested_) throw NetCancelled("The connection was cancelled.");
        transport_ = std::move(transport);
    }
    try {
        transport_->Connect(MakeConnectOptions());
    } catch (...) {
        Close();
        throw;
    }
}

void TIdIOHandlerStack::Close() {
    TIdIOHandler::Close();
    std::unique_ptr<Transport> old;
    {
        std::lock_guard lock(cancelMutex_);
        // Once moved out, the transport is out of Cancel's reach and can be closed and destroyed
        // without the lock. A second Close finds nothing to do.
        old = std::move(transport_);
    }
    if (old) old->Close();
}

void TIdIOHandlerStack::Cancel(bool forGood) {
    std::lock_guard lock(cancelMutex_);
    cancelRequested_ = true;
    cancelledForGood_ = cancelledForGood_ || forGood;
    // The lock is still held here, so Close cannot take the transport away during the call.
    if (transport_) transport_->Cancel();
}

bool TIdIOHandlerStack::Readable(int timeoutMs) {
    if (!transport_) return false;
    // Only the default marker is replaced by the configured read timeout; other values pass
    // through unchanged.
    return transport_->WaitForInput(timeoutMs == IdTimeoutDefault ? EffectiveReadTimeout(timeoutMs)
                                                                  : timeoutMs);
}

long TIdIOHandlerStack::ReadFromSource(int timeoutMs) {
    if (!transport_) throw EIdNotConnected("Not Connected");
    const auto size = static_cast<std::size_t>(RecvBufferSize > 0 ? RecvBufferSize : IdSendRecvBufferSize);
    // Receive writes straight into the reserved space, and only the bytes that arrived are
    // committed: 100 received out of a larger reserve add 100. A result of 0 closes the handler
    // gracefully.
    const long got = transport_->Receive(inputBuffer_.Reserve(size), size, timeoutMs);
    if (got > 0) inputBuffer_.Commit(static_cast<std::size_t>(got));
    if (got == 0) CloseGracefully();
    return got;
}

void TIdIOHandlerStack::WriteDirect(std::string_view bytes) {
    TIdIOHandler::WriteDirect(bytes);
    if (!transport_) throw EIdNotConnected("Not Connected");
    transport_->Send(bytes, EffectiveReadTimeout(IdTimeoutDefault));
}

ConnectOptions TIdSSLIOHandlerSocketOpenSSL::MakeConnectOptions() const {
    ConnectOptions options = TIdIOHandlerStack::MakeConnectOptions();
    // With pass-through already off at Open, TLS is asked for from the start of the connection.
    options.ImplicitTls = !passThrough_;
    options.Tls = SSLOptions;
    return options;
}

void TIdSSLIOHandlerSocketOpenSSL::SetPassThrough(bool value) {
    if (passThrough_ == value) return;
    passThrough_ = value;
    // Before Open only the flag changes, and MakeConnectOptions picks it up; on an open connection
    // the handshake runs here.
    if (!value && ActiveTransport() != nullptr) {
        // Nothing the server sent in plain text may be read as if it came
        // under TLS.
        inputBuffer_.Clear();
        ActiveTransport()->StartTls(ConnectTimeout > 0 ? ConnectTimeout : IdConnectTimeoutDefault);
    }
}

} // namespace zora
