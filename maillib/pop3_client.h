#pragma once
// The POP3 client (RFC 1939 with APOP, CAPA and the STLS of RFC 2595):
// connect, log in, and one operation per command the mail check needs.
//
// A list or message that does not arrive whole (the connection breaks, a
// read times out) raises and closes the connection: nothing of it reaches
// the caller, and the next command cannot mistake the rest for a reply.

#include "maillib/message_client.h"
#include "maillib/pop3_reply.h"
#include "maillib/sasl.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace zora {

ZORA_ID_EXCEPTION(EIdDoesNotSupportAPOP, EIdPOP3Exception);

// Scoped: the SMTP and IMAP4 clients have login types of the same names.
enum class TIdPOP3AuthenticationType { atUserPass, atAPOP, atSASL };

class TIdPOP3 : public TIdMessageClient {
public:
    TIdPOP3();

    TIdPOP3AuthenticationType AuthType = TIdPOP3AuthenticationType::atUserPass;
    bool AutoLogin = true;
    std::string Username;
    std::string Password;
    TIdSASLEntries SASLMechanisms;

    // From the greeting: "<...>" with its brackets, or empty.
    const std::string& APOPToken() const { return apopToken_; }
    bool HasAPOP() const { return !apopToken_.empty(); }
    // The last CAPA answer held at least one line.
    bool HasCAPA() const { return hasCAPA_; }

    // Reads the greeting, asks CAPA and, with AutoLogin, logs in. A failure
    // closes the connection.
    void Connect() override;
    // STLS when TLS is asked for (then CAPA again), then USER/PASS, APOP or
    // SASL. A failure signs off and closes the connection.
    void Login();
    // True on "+OK"; the capability lines then replace Capabilities.
    bool CAPA();

    // STAT: the number of messages.
    int CheckMessages();
    // LIST n: the size in bytes, -1 when the reply gives none.
    std::int64_t RetrieveMsgSize(int msgNum);
    // UIDL (msgNum < 0: every message, lines "n uid") or UIDL n (the reply's
    // text). False on "-ERR".
    bool UIDL(StringList& dest, int msgNum = -1);
    // RETR n: the message with CR LF line ends and its dot-stuffing undone.
    // False on "-ERR"; dest receives the message only once it is complete.
    bool RetrieveRaw(int msgNum, std::ostream& dest);
    // TOP n 0: msg is cleared and gets the message's header.
    bool RetrieveHeader(int msgNum, TIdMessage& msg);
    // DELE n.
    bool Delete(int msgNum);
    // NOOP.
    void KeepAlive();

protected:
    // QUIT.
    void DisconnectNotifyPeer() override;

private:
    // Reads the dot-terminated lines that follow a "+OK"; any failure closes
    // the connection first.
    void CaptureOrClose(const std::function<void()>& capture);

    std::string apopToken_;
    bool hasCAPA_ = false;
};

} // namespace zora
