#pragma once
// The client base of the mail protocols that can run over TLS, from the
// first byte (implicit) or after an upgrade command (STARTTLS, STLS).
// Once TLS is asked for, the session never goes on in plain text: a server
// that does not offer the upgrade, refuses it or fails the handshake ends
// the connection with an error before anything else is sent.

#include "core/string_list.h"
#include "maillib/command_connection.h"

namespace zora {

class TIdSSLIOHandlerSocketOpenSSL;

enum TIdUseTLS { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };

ZORA_ID_EXCEPTION(EIdTLSClientException, EIdException);
ZORA_ID_EXCEPTION(EIdTLSClientCanNotSetWhileConnected, EIdTLSClientException);
ZORA_ID_EXCEPTION(EIdTLSClientSSLIOHandlerRequred, EIdTLSClientException);
ZORA_ID_EXCEPTION(EIdTLSClientTLSNotAvailable, EIdTLSClientException);
ZORA_ID_EXCEPTION(EIdTLSClientTLSHandShakeFailed, EIdTLSClientException);

class TIdExplicitTLSClient : public TIdTCPClient {
public:
    TIdUseTLS UseTLS() const { return useTLS_; }
    // Moves Port between the regular and the implicit-TLS port when it held
    // the other one.
    virtual void SetUseTLS(TIdUseTLS value);

    // Filled by the clients from the server's capability reply.
    StringList Capabilities;

    // A handler that cannot do TLS resets UseTLS to utNoTLSSupport.
    void SetIOHandler(TIdIOHandler* handler, bool owned = false) override;
    // Plain first for every mode but implicit TLS.
    void Connect() override;

protected:
    TIdExplicitTLSClient(ReplyFactory replyClass, int regularPort, int implicitTLSPort);

    virtual bool GetSupportsTLS() { return false; }
    void CheckIfCanUseTLS() const;
    TIdSSLIOHandlerSocketOpenSSL* TLSHandler() const;

    // Switches the open connection to TLS; the capabilities heard in plain
    // text are forgotten. A failure closes the connection and raises
    // EIdTLSClientTLSHandShakeFailed with the reason.
    void TLSHandshake();
    // The server does not offer the upgrade: closes and raises.
    [[noreturn]] void TLSNotAvailable();
    // The server refused the upgrade command: closes and raises.
    [[noreturn]] void TLSNegCmdFailed();

    const int RegularPort;
    const int ImplicitTLSPort;

private:
    void MovePort(TIdUseTLS value);

    TIdUseTLS useTLS_ = utNoTLSSupport;
};

} // namespace zora
