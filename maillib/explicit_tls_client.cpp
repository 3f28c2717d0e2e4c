/*
 * Keeps TLS mode, port and socket handler in step before a connection opens, and upgrades an open
 * one later. SetUseTLS and SetIOHandler settle useTLS_, Connect passes the mode on to the TLS
 * handler, and TLSHandshake then starts encryption or closes the connection and throws.
 */
#include "maillib/explicit_tls_client.h"

#include "maillib/socket_handler.h"
#include "platform/net_errors.h"

namespace zora {

TIdExplicitTLSClient::TIdExplicitTLSClient(ReplyFactory replyClass, int regularPort, int implicitTLSPort)
    : TIdTCPClient(replyClass), RegularPort(regularPort), ImplicitTLSPort(implicitTLSPort) {
    Port = regularPort;
}

TIdSSLIOHandlerSocketOpenSSL* TIdExplicitTLSClient::TLSHandler() const {
    return dynamic_cast<TIdSSLIOHandlerSocketOpenSSL*>(IOHandler());
}

void TIdExplicitTLSClient::CheckIfCanUseTLS() const {
    if (TLSHandler() == nullptr)
        throw EIdTLSClientSSLIOHandlerRequred("SSL IOHandler is required for this setting");
}

// Port moves when it still holds the other default, so with 143 and 993 choosing implicit TLS
// turns 143 into 993 but leaves 1143 alone.
void TIdExplicitTLSClient::MovePort(TIdUseTLS value) {
    if (value == utUseImplicitTLS && useTLS_ != utUseImplicitTLS && Port == RegularPort)
        Port = ImplicitTLSPort;
    if (value != utUseImplicitTLS && useTLS_ == utUseImplicitTLS && Port == ImplicitTLSPort)
        Port = RegularPort;
    useTLS_ = value;
}

void TIdExplicitTLSClient::SetUseTLS(TIdUseTLS value) {
    if (Connected())
        throw EIdTLSClientCanNotSetWhileConnected("This value can not be set while the client is connected.");
    if (value != utNoTLSSupport) CheckIfCanUseTLS();
    MovePort(value);
}

void TIdExplicitTLSClient::SetIOHandler(TIdIOHandler* handler, bool owned) {
    TIdTCPClient::SetIOHandler(handler, owned);
    // Runs after the base call, as TLSHandler looks at the handler now in place.
    if (TLSHandler() == nullptr) MovePort(utNoTLSSupport);
}

void TIdExplicitTLSClient::Connect() {
    if (TIdSSLIOHandlerSocketOpenSSL* tls = TLSHandler()) tls->SetPassThrough(useTLS_ != utUseImplicitTLS);
    TIdTCPClient::Connect();
}

void TIdExplicitTLSClient::TLSHandshake() {
    try {
        CheckIfCanUseTLS();
        TLSHandler()->StartSSL();
    } catch (const NetCancelled&) {
        // Cancellation keeps its own exception type, so callers can tell it from a failed
        // handshake.
        Disconnect(false);
        throw;
    } catch (const std::exception& e) {
        Disconnect(false);
        throw EIdTLSClientTLSHandShakeFailed(e.what());
    }
    Capabilities.Clear();
}

void TIdExplicitTLSClient::TLSNotAvailable() {
    Disconnect(false);
    throw EIdTLSClientTLSNotAvailable("SSL is not available on this server.");
}

void TIdExplicitTLSClient::TLSNegCmdFailed() {
    Disconnect(false);
    throw EIdTLSClientTLSNotAvailable("Start SSL negotiation command failed.");
}

} // namespace zora
