#pragma once
// The SMTP client: the session of TIdSMTPBase with authentication (AUTH
// LOGIN, or SASL), the sign-off and EXPN and VRFY.
//
// An account that asks for authentication (atDefault) never sends without
// it: when the server offers no AUTH LOGIN, or no user name is set,
// Authenticate raises before any mail command. atNone sends without AUTH.

#include "maillib/sasl.h"
#include "maillib/smtp_base.h"

#include <string>

namespace zora {

ZORA_ID_EXCEPTION(EIdSMTPAuthNotAvailable, EIdSMTPException);

// Scoped, as the POP3 one.
enum class TIdSMTPAuthenticationType { atNone, atDefault, atSASL };

class TIdSMTP : public TIdSMTPBase {
public:
    TIdSMTPAuthenticationType AuthType = TIdSMTPAuthenticationType::atDefault;
    std::string Username;
    std::string Password;
    TIdSASLEntries SASLMechanisms;

    // Authentication has been done on this connection.
    bool DidAuthenticate() const { return didAuthenticate_; }

    // Without EHLO: atDefault, and no STARTTLS or pipelining.
    void SetUseEhlo(bool value) override;
    // STARTTLS needs EHLO.
    void SetUseTLS(TIdUseTLS value) override;

    // The STARTTLS step, then the login AuthType asks for.
    bool Authenticate();
    // Authenticates, then sends msg from its From address to its To, Cc and
    // Bcc addresses, with MailAgent as its "X-Mailer".
    void Send(TIdMessage& msg);
    // EXPN: the answer stays in LastCmdResult.
    void Expand(const std::string& name);
    // VRFY: the first line of the answer.
    std::string Verify(const std::string& name);

    void Disconnect(bool notifyPeer = true) override;

protected:
    // QUIT.
    void DisconnectNotifyPeer() override;

private:
    bool didAuthenticate_ = false;
};

} // namespace zora
