#pragma once
// The SMTP session below authentication: the greeting (EHLO, else HELO),
// the STARTTLS step and the mail transaction, plain or pipelined.
//
// A transaction either ends with the server's 250 for the whole message or
// raises. A refused command raises the server's reply (after RSET); a
// broken or timed-out connection, or a writer that fails in the middle of
// the data, closes the connection so that the server drops what it has.

#include "maillib/message_client.h"
#include "maillib/smtp_reply.h"

#include <functional>
#include <string>
#include <vector>

namespace zora {

ZORA_ID_EXCEPTION(EIdSMTPException, EIdException);
ZORA_ID_EXCEPTION(EIdSMTPInvalidAddress, EIdSMTPException);

class TIdSMTPBase;

// Asked after a refused recipient; clearing proceed ends the transaction.
using TIdSMTPFailedRecipient =
    std::function<void(TIdSMTPBase& sender, const std::string& address, const std::string& code,
                       const std::string& text, bool& proceed)>;

class TIdSMTPBase : public TIdMessageClient {
public:
    // Written into each sent message as its "X-Mailer".
    std::string MailAgent;
    // The name sent with EHLO or HELO; empty: this machine's name.
    std::string HeloName;
    TIdSMTPFailedRecipient OnFailedRecipient;

    bool UseEhlo() const { return useEhlo_; }
    // Without EHLO there is no pipelining.
    virtual void SetUseEhlo(bool value);
    bool PipeLine() const { return pipeLine_; }
    // Pipelining needs EHLO.
    void SetPipeLine(bool value);

    TIdReplySMTP& LastSMTPResult() { return static_cast<TIdReplySMTP&>(LastCmdResult()); }

    // Reads the 220 greeting and greets; a failure signs off and closes.
    void Connect() override;

protected:
    TIdSMTPBase();

    // EHLO (its lines after the first become Capabilities), else HELO.
    void SendGreeting();
    // STARTTLS and a new greeting, when TLS is asked for and not yet on.
    // A failure signs off and closes.
    void StartTLS();
    // One message: MAIL FROM, RCPT TO for each recipient, DATA, the text that
    // writeData puts on the connection (dot-stuffed, without the final "."),
    // then ".". Addresses holding line breaks, control characters or angle
    // brackets are refused before anything is sent.
    void SendTransaction(const std::string& sender, const std::vector<std::string>& recipients,
                         const std::function<void()>& writeData);

private:
    void SendNoPipelining(const std::string& sender, const std::vector<std::string>& recipients,
                          const std::function<void()>& writeData);
    void SendPipelining(const std::string& sender, const std::vector<std::string>& recipients,
                        const std::function<void()>& writeData);
    // Whether to go on after the refusal in LastCmdResult.
    bool ProceedAfterRefusal(const std::string& address);
    void WriteData(const std::function<void()>& writeData);
    // RSET after a refusal; its own failure must not hide the refusal.
    void ResetQuietly();

    bool useEhlo_ = true;
    bool pipeLine_ = false;
};

} // namespace zora
