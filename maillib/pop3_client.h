#pragma once
// The POP3 client (RFC 1939 with APOP, CAPA and the STLS of RFC 2595):
// connect, log in, and one operation per command the mail check needs.
//
// A list or message that does not arrive whole (the connection breaks, a
// read times out) raises and closes the connection: nothing of it reaches
// the caller, and the next command cannot mistake the rest for a reply.

#include "maillib/captured_lines.h"
#include "maillib/message_client.h"
#include "maillib/pop3_reply.h"
#include "maillib/sasl.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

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
    // LIST: sizes[i] becomes the size in bytes of message msgNums[i], -1 for
    // one the listing does not give. False on "-ERR".
    bool RetrieveMsgSizes(const std::vector<int>& msgNums, std::vector<std::int64_t>& sizes);
    // UIDL (msgNum < 0: every message, lines "n uid") or UIDL n (the reply's
    // text). False on "-ERR".
    bool UIDL(CapturedLines& dest, int msgNum = -1);
    // RETR n: the message with CR LF line ends and its dot-stuffing undone.
    // False on "-ERR"; dest receives the message only once it is complete.
    bool RetrieveRaw(int msgNum, std::ostream& dest);
    // The same, dest replaced by the message.
    bool RetrieveRaw(int msgNum, std::string& dest);
    // RFC 2449 PIPELINING: the last CAPA offered it.
    bool CanPipeline() const { return Capabilities.IndexOf("PIPELINING") >= 0; }
    // The messages RetrieveRaw is asked for next, in this order. With
    // pipelining, while one is read the RETR commands of up to `ahead` of
    // those that follow are on their way, so that the server's replies come
    // without a round trip each; the replies are still read one by one, in
    // order. Until they are, no other command can be sent, and a sign-off
    // just closes the connection. Without pipelining this changes nothing.
    void PlanRetrievals(std::vector<int> msgNums, std::size_t ahead = 64);
    // TOP n 0: msg is cleared and gets the message's header.
    bool RetrieveHeader(int msgNum, TIdMessage& msg);
    // DELE n.
    bool Delete(int msgNum);
    // NOOP.
    void KeepAlive();

    void Disconnect(bool notifyPeer = true) override;

protected:
    // QUIT, unless replies of commands sent ahead are still to come.
    void DisconnectNotifyPeer() override;
    // Refuses a command while replies of commands sent ahead are to come:
    // it would be taken for theirs.
    void PrepareCmd(std::string& out) override;

private:
    // Reads the dot-terminated lines that follow a "+OK"; any failure closes
    // the connection first.
    void CaptureOrClose(const std::function<void()>& capture);

    std::string apopToken_;
    bool hasCAPA_ = false;
    std::deque<int> planned_;   // messages to be retrieved, in order
    std::size_t sentAhead_ = 0; // the first of them whose RETR went out unanswered
    std::size_t ahead_ = 0;
};

} // namespace zora
