#pragma once
// The IMAP4rev1 client (RFC 3501, with STARTTLS, LOGINDISABLED and the
// UIDPLUS of RFC 4315): log in, list, create and select mailboxes, fetch,
// store flags, copy, append and expunge.
//
// Every command takes a tag of its own ("C1", "C2", ...) and reads the
// untagged lines up to its tagged completion. A "NO" or "BAD" completion is
// the operation's False; a failed login, a broken connection and a reply that
// cannot be read raise. A reply not read whole closes the connection, so
// that its rest is never taken for the answer to the next command.

#include "maillib/imap4_lines.h"
#include "maillib/imap4_mailbox.h"
#include "maillib/imap4_reply.h"
#include "maillib/message_client.h"
#include "maillib/sasl.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace zora {

ZORA_ID_EXCEPTION(EIdIMAP4Exception, EIdException);
ZORA_ID_EXCEPTION(EIdConnectionStateError, EIdIMAP4Exception);
ZORA_ID_EXCEPTION(EIdNumberInvalid, EIdIMAP4Exception);
ZORA_ID_EXCEPTION(EIdDisconnectedProbablyIdledOut, EIdIMAP4Exception);
ZORA_ID_EXCEPTION(EIdClosedSocket, EIdIMAP4Exception);
// The server refused the login; the message is its text.
ZORA_ID_EXCEPTION(EIdIMAP4LoginFailed, EIdIMAP4Exception);

enum TIdIMAP4ConnectionState {
    csAny,
    csNonAuthenticated,
    csAuthenticated,
    csSelected,
    csUnexpectedlyDisconnected,
};
// "Any", "Non Authenticated", ...; empty for csUnexpectedlyDisconnected.
std::string ConnectionStateName(TIdIMAP4ConnectionState state);

enum class TIdIMAP4AuthenticationType { atUserPass, atSASL };
enum class TIdRetrieveOnSelect { rsDisabled, rsHeaders, rsMessages };
enum class TIdIMAP4StoreDataItem { sdReplace, sdAdd, sdRemove };

// What a UIDPLUS server said of a copied or appended message: the
// destination mailbox's UIDVALIDITY and the message's new UID there.
struct TIdUIDPlusResult {
    std::string UIDValidity;
    std::string UID;
};

class TIdIMAP4 : public TIdMessageClient {
public:
    TIdIMAP4();
    ~TIdIMAP4() override;

    std::function<void(TIdIMAP4& client, const std::string& alert)> OnAlert;
    std::string Password;
    TIdRetrieveOnSelect RetrieveOnSelect = TIdRetrieveOnSelect::rsDisabled;
    std::string Username;
    // Updated by ListMailBoxes; '\0' when the server has no hierarchy.
    char MailBoxSeparator = '/';
    TIdSASLEntries SASLMechanisms;
    TIdIMAP4AuthenticationType AuthType = TIdIMAP4AuthenticationType::atUserPass;
    // Before each command, untagged lines that arrive within this many
    // milliseconds (0: those already here; below 0: none) are read; they
    // join the next reply, and a BYE among them ends the session before a
    // command is written into a closing connection.
    int MilliSecsToWaitToClearBuffer = 0;
    // Progress while a message literal is read or written.
    std::function<void(TIdWorkMode, std::int64_t workCountMax)> OnWorkBeginForPart;
    std::function<void(TIdWorkMode, std::int64_t workCount)> OnWorkForPart;
    std::function<void(TIdWorkMode)> OnWorkEndForPart;

    const std::string& GreetingBanner() const { return greetingBanner_; }
    TIdIMAP4ConnectionState ConnectionState() const { return state_; }
    TIdMailBox& MailBox() { return mailBox_; }
    TIdReplyIMAP4& Reply() { return static_cast<TIdReplyIMAP4&>(LastCmdResult()); }
    // The line structure of the last FETCH line parsed.
    const TIdIMAPLineStruct& LineStruct() const { return lineStruct_; }
    // The last capability list held UIDPLUS (UID EXPUNGE, COPYUID, APPENDUID).
    bool HasUIDPlus() const { return Capabilities.IndexOf("UIDPLUS") >= 0; }

    // Opens the connection and reads the greeting; with autoLogin logs in.
    // A greeting that refuses the session closes and raises.
    void Connect() override { Connect(true); }
    bool Connect(bool autoLogin);
    // STARTTLS when TLS is asked for (refused when the server does not offer
    // it), then LOGIN. A failure signs off, closes and raises.
    void Login();
    // LOGOUT and close; raises EIdClosedSocket "Disconnected." when asked to
    // sign off a connection that is not open.
    void Disconnect(bool notifyPeer = true) override;
    // NOOP; its untagged lines update the selected mailbox.
    void KeepAlive();
    bool Capability(StringList& list);
    bool Capability() { return Capability(Capabilities); }

    bool SelectMailBox(const std::string& name);
    bool CreateMailBox(const std::string& name);
    bool ListMailBoxes(StringList& list);
    bool ExpungeMailBox();
    // UID EXPUNGE of just these messages; False without sending when the
    // server lacks UIDPLUS or uids is empty.
    bool UIDExpungeMsgs(const std::vector<std::string>& uids);
    bool StoreFlags(const std::vector<int>& numbers, TIdIMAP4StoreDataItem method, TIdMessageFlags flags);
    bool UIDStoreFlags(const std::string& uid, TIdIMAP4StoreDataItem method, TIdMessageFlags flags);
    bool DeleteMsgs(const std::vector<int>& numbers);
    bool UIDDeleteMsg(const std::string& uid);
    // copied, when given and the server says, gets the copy's UID.
    bool UIDCopyMsg(const std::string& uid, const std::string& mailbox, TIdUIDPlusResult* copied = nullptr);
    // appended, when given and the server says, gets the message's UID.
    bool AppendMsg(const std::string& mailbox, TIdMessage& msg, TIdMessageFlags flags = 0,
                   TIdUIDPlusResult* appended = nullptr);
    // The same for a message's bytes as they are (CR LF line ends).
    bool AppendMsgText(const std::string& mailbox, std::string_view text, TIdMessageFlags flags = 0,
                       TIdUIDPlusResult* appended = nullptr);

    // FETCH. Data lines are matched to the message asked for by number, so
    // lines the server sends unasked (another session's flag change) never
    // stand in for it.
    bool GetUID(int msgNum, std::string& uid);
    // UID and FLAGS of messages first..last: for each, in order, its UID and
    // state: "1" seen, "2" not seen, "3" deleted and not seen, "4" deleted
    // and seen. False, and nothing added, unless every message was answered.
    bool RetrieveUIDsAndStates(int first, int last, StringList& uids, StringList& states);
    // The size in bytes; -1 when the server gives none.
    std::int64_t RetrieveMsgSize(int msgNum);
    // The sizes of messages first..last in one FETCH: sizes[i] for message
    // first + i, -1 for one the server gives none for.
    bool RetrieveMsgSizes(int first, int last, std::vector<std::int64_t>& sizes);
    bool RetrieveFlags(int msgNum, TIdMessageFlags& flags);
    // msg is cleared and gets the message's header.
    bool RetrieveHeader(int msgNum, TIdMessage& msg);
    // msg is cleared and gets the message, its UID and flags.
    bool Retrieve(int msgNum, TIdMessage& msg);
    // The message's bytes as the server holds them; stream receives them
    // only once they arrived whole. Fetching marks the message seen.
    bool RetrieveNoDecodeToStream(int msgNum, std::ostream& stream);
    // The messages Retrieve and RetrieveNoDecodeToStream are asked for next,
    // in this order. While one is read, the FETCH commands of up to `ahead`
    // of those that follow are on their way, so that the server's answers
    // come without a round trip each; they are still read one by one, in
    // order. Until they are, no other command can be sent, and a sign-off
    // just closes the connection.
    void PlanRetrievals(std::vector<int> msgNums, std::size_t ahead = 16);
    // Every message of the selected mailbox into a new item of list each;
    // False at the first failure and without a list.
    bool RetrieveAllHeaders(TIdMessageCollection* list);
    bool RetrieveAllMsgs(TIdMessageCollection* list);

    // The literal AppendMsg sends for msg: the message as it is saved, its
    // lines ending in CR LF, without the dot-stuffing of a transfer.
    static std::string AppendText(TIdMessage& msg);

    // A tagged command of the base's kind (SASL): the reply's code.
    std::string SendCmd(std::string_view out, const std::string& response) override;
    using TIdMessageClient::SendCmd;

protected:
    void DisconnectNotifyPeer() override;

private:
    // Sends cmd under a new tag and reads its reply; the reply's code.
    std::string Command(const ImapCommand& cmd, const std::vector<std::string>& expected = {},
                        const ImapLiteralTarget& target = {});
    void WriteCommand(const std::string& tag, const ImapCommand& cmd,
                      const std::vector<std::string>& expected);
    // Reads untagged lines up to the completion for tag (or, with
    // continuation, a continuation request) into the reply.
    std::string ReadResponse(const std::string& tag, const std::vector<std::string>& expected,
                             bool continuation = false, const ImapLiteralTarget& target = {});
    void DrainStaleLines();
    // Runs run with the part work events raised for its reading or writing.
    void WithPartWork(TIdWorkMode mode, std::int64_t size, const std::function<void()>& run);
    void ReadGreeting();
    // Closes without a word after the connection broke or went out of step.
    void CloseUnexpectedly();
    void CheckState(std::initializer_list<TIdIMAP4ConnectionState> accepted) const;
    std::string NewTag() { return "C" + std::to_string(++commandCounter_); }
    void LoginWithPassword();
    void StartTLS();
    bool OffersCapability(std::string_view word) const;
    // The FETCH data lines of msgNum in the last reply, each parsed.
    std::vector<TIdIMAPLineStruct> FetchedLines(int msgNum, const std::vector<std::string>& items);
    bool FetchLiteral(int msgNum, const std::string& item, std::string& bytes);
    // Sends the planned FETCHes that may go ahead now.
    void SendAhead();
    void ForgetPlan();

    std::string greetingBanner_;
    TIdIMAP4ConnectionState state_ = csNonAuthenticated;
    int commandCounter_ = 0;
    bool capabilityKnown_ = false;
    TIdMailBox mailBox_;
    TIdIMAPLineStruct lineStruct_;
    StringList staleLines_;
    std::deque<int> planned_;           // messages to be fetched, in order
    std::deque<std::string> aheadTags_; // the tags of those whose FETCH went out unanswered
    std::size_t ahead_ = 0;
    // Messages sent ahead whose data came before their turn.
    struct EarlyMessage {
        std::string bytes;
        TIdIMAPLineStruct info;
    };
    std::map<int, EarlyMessage> early_;
};

} // namespace zora
