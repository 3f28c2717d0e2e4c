/*
 * Runs an IMAP session: connecting, securing it, logging in, and the commands on mailboxes and
 * messages. Apart from the sign-off, commands go through Command, which collects lines already
 * waiting, writes the command under a new tag and reads until a line with that tag arrives; the
 * callers then look at Reply. state_ says which commands are allowed, and Capabilities counts as
 * current while capabilityKnown_ is set. A broken exchange ends in CloseUnexpectedly, as the place
 * in the stream is lost. Fetches sent ahead are tracked by aheadTags_, and Command refuses to run
 * until it is empty.
 */
#include "maillib/imap4_client.h"

#include "core/ascii.h"
#include "maillib/imap4_utf7.h"
#include "maillib/mail_text.h"
#include "platform/net_errors.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace zora {

namespace {

// The character after the tag must be a space or the end, so the tag C1 does not match the line
// "C12 OK".
bool IsTaggedBy(std::string_view line, std::string_view tag) {
    return AsciiStartsWithIgnoreCase(line, tag) && (line.size() == tag.size() || line[tag.size()] == ' ');
}

// The line must not be empty; ReadResponse skips empty lines before it asks.
bool IsContinuation(std::string_view line) {
    return line.front() == '+' && (line.size() == 1 || line[1] == ' ');
}

// The words of a response code "[NAME args] text" that opens text, when
// its name is name; empty otherwise.
std::vector<std::string> ResponseCode(std::string_view text, std::string_view name) {
    // For COPYUID, "[COPYUID 7 4 19] done" gives 7, 4 and 19; the name itself is taken off.
    text = Trim(text);
    if (text.empty() || text.front() != '[') return {};
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return {};
    std::vector<std::string> words = SplitItems(text.substr(1, close - 1));
    if (words.empty() || !AsciiEqualIgnoreCase(words[0], name)) return {};
    words.erase(words.begin());
    return words;
}

// text without the response code that may open it.
std::string WithoutResponseCode(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos) text = Trim(text.substr(close + 1));
    }
    return std::string(text);
}

// The .SILENT forms ask the server not to send the changed flags back.
std::string StoreItem(TIdIMAP4StoreDataItem method) {
    switch (method) {
    case TIdIMAP4StoreDataItem::sdAdd:
        return "+FLAGS.SILENT";
    case TIdIMAP4StoreDataItem::sdRemove:
        return "-FLAGS.SILENT";
    case TIdIMAP4StoreDataItem::sdReplace:
        break;
    }
    return "FLAGS.SILENT";
}

void CheckNumber(int number) {
    if (number < 1)
        throw EIdNumberInvalid(
            "Number parameter (relative message number or UID) is invalid; Must be 1 or greater.");
}

// The UID stays text, so its length cannot overflow a number; "007" passes, while "", "12a" and
// "000" throw. It later goes into commands as a bare atom, which is why nothing but digits may
// pass.
void CheckUID(std::string_view uid) {
    const bool digits =
        !uid.empty() && std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || uid.find_first_not_of('0') == std::string_view::npos)
        throw EIdNumberInvalid(
            "Number parameter (relative message number or UID) is invalid; Must be 1 or greater.");
}

} // namespace

std::string ConnectionStateName(TIdIMAP4ConnectionState state) {
    switch (state) {
    case csAny:
        return "Any";
    case csNonAuthenticated:
        return "Non Authenticated";
    case csAuthenticated:
        return "Authenticated";
    case csSelected:
        return "Selected";
    case csUnexpectedlyDisconnected:
        break;
    }
    return {};
}

TIdIMAP4::TIdIMAP4() : TIdMessageClient(MakeReply<TIdReplyIMAP4>, 143, 993) {}

TIdIMAP4::~TIdIMAP4() {
    try {
        TIdMessageClient::Disconnect(true);
    } catch (const std::exception&) {
    }
}

void TIdIMAP4::CheckState(std::initializer_list<TIdIMAP4ConnectionState> accepted) const {
    // Including csAny accepts every state; otherwise the call throws before the caller has sent
    // anything.
    if (std::find(accepted.begin(), accepted.end(), csAny) != accepted.end()) return;
    if (std::find(accepted.begin(), accepted.end(), state_) != accepted.end()) return;
    throw EIdConnectionStateError(
        "Unable to execute command, wrong connection state;Current connection state: " +
        ConnectionStateName(state_) + ".");
}

bool TIdIMAP4::OffersCapability(std::string_view word) const {
    return Capabilities.IndexOf(word) >= 0;
}

void TIdIMAP4::WithPartWork(TIdWorkMode mode, std::int64_t size, const std::function<void()>& run) {
    // The connection's own progress events go on as they are; the part's
    // see the same counts while the part is on its way.
    const auto work = OnWork;
    // The old handler is captured by value, as the lambda now sits in OnWork itself; calling
    // OnWork from it would recurse without end.
    OnWork = [this, work](TIdWorkMode m, std::int64_t count) {
        if (OnWorkForPart) OnWorkForPart(m, count);
        if (work) work(m, count);
    };
    if (OnWorkBeginForPart) OnWorkBeginForPart(mode, size);
    try {
        // The scope ends inside the try block, so it is gone before OnWork is put back and
        // OnWorkEndForPart is called, also when run throws.
        const WorkScope scope(*this, mode, size);
        run();
    } catch (...) {
        // Restored before the end event on both paths, or later commands would report to this
        // part.
        OnWork = work;
        if (OnWorkEndForPart) OnWorkEndForPart(mode);
        throw;
    }
    OnWork = work;
    if (OnWorkEndForPart) OnWorkEndForPart(mode);
}

void TIdIMAP4::ForgetPlan() {
    planned_.clear();
    aheadTags_.clear();
    early_.clear();
}

void TIdIMAP4::CloseUnexpectedly() {
    ForgetPlan();
    // The base class is called directly, as the override would set csNonAuthenticated and clear
    // the stale lines and capabilities.
    TIdMessageClient::Disconnect(false);
    state_ = csUnexpectedlyDisconnected;
}

bool TIdIMAP4::Connect(bool autoLogin) {
    // State of an earlier session is dropped before the first byte is read; old capabilities or
    // tags would otherwise be applied to the new server.
    state_ = csNonAuthenticated;
    commandCounter_ = 0;
    capabilityKnown_ = false;
    Capabilities.Clear();
    staleLines_.Clear();
    ForgetPlan();
    greetingBanner_.clear();
    mailBox_.Clear();
    if (!Connected()) TIdMessageClient::Connect();
    ReadGreeting();
    if (autoLogin) Login();
    return true;
}

void TIdIMAP4::ReadGreeting() {
    TIdIOHandler& io = CheckConnected();
    StringList lines;
    std::int64_t budget = IdMaxReplyBytes;
    try {
        for (;;) {
            std::string line(Trim(ReadImapLine(io, budget)));
            if (line.empty()) continue;
            lines.Add(line);
            // A code counts as first or second word: in "* PREAUTH ready" it is the second. The
            // first 64 characters are enough to find it, however long the line.
            const std::vector<std::string> words = SplitItems(line.substr(0, 64));
            const auto isCode = [&](std::size_t i) {
                return i < words.size() && Reply().CheckIfCodeIsValid(words[i]) && !Trim(words[i]).empty();
            };
            if (isCode(0) || isCode(1)) break;
        }
        Reply().SetFormattedReply(lines);
    } catch (...) {
        CloseUnexpectedly();
        throw;
    }
    // Later commands overwrite Reply, and Login still needs the greeting's code.
    Greeting().Assign(Reply());
    greetingBanner_ = Reply().Text.Empty() ? std::string() : Reply().Text[Reply().Text.Count() - 1];
    if (Reply().Code() != IMAP_OK && Reply().Code() != IMAP_PREAUTH) {
        Disconnect(false);
        throw EIdIMAP4Exception("The server refused the session: " +
                                WithoutResponseCode(Reply().CompletionText()));
    }
    // A greeting such as "* OK [CAPABILITY IMAP4rev1 STARTTLS] ready" already lists the
    // capabilities and spares the question.
    const std::vector<std::string> offered = ResponseCode(Reply().CompletionText(), "CAPABILITY");
    if (!offered.empty()) {
        for (const std::string& word : offered)
            Capabilities.Add(word);
        capabilityKnown_ = true;
    }
}

void TIdIMAP4::Login() {
    try {
        // In these modes TLS comes before everything else, so the password and the capabilities it
        // is judged by travel encrypted.
        if (UseTLS() == utUseRequireTLS || UseTLS() == utUseExplicitTLS) StartTLS();
        if (Greeting().Code() == IMAP_PREAUTH) {
            state_ = csAuthenticated;
        } else if (AuthType == TIdIMAP4AuthenticationType::atUserPass) {
            LoginWithPassword();
        } else {
            if (!capabilityKnown_) Capability();
            std::string offered;
            if (const std::optional<StringList> names = ParseCapaReply(&Capabilities, "AUTH"))
                for (const std::string& name : *names)
                    offered += (offered.empty() ? "" : ", ") + name;
            throw EIdSASLMechNeeded("Need SASL mechanisms to login with it!! The server offers " +
                                    (offered.empty() ? std::string("none") : offered) + ".");
        }
        // Asked again because a server may offer other capabilities once the user is logged in.
        Capability();
    } catch (...) {
        TIdMessageClient::Disconnect(true);
        state_ = csNonAuthenticated;
        throw;
    }
}

void TIdIMAP4::StartTLS() {
    // After a PREAUTH greeting STARTTLS can no longer be asked for: a session
    // that must be secure cannot be had.
    if (Greeting().Code() == IMAP_PREAUTH) TLSNotAvailable();
    if (!capabilityKnown_) Capability();
    if (!OffersCapability("STARTTLS")) TLSNotAvailable();
    if (Command(ImapCommand("STARTTLS")) != IMAP_OK) TLSNegCmdFailed();
    TLSHandshake();
    // What the server said in plain text may have been forged.
    capabilityKnown_ = false;
    // TLSHandshake emptied the list; LoginWithPassword goes by what the server answers here, over
    // TLS.
    Capability();
}

void TIdIMAP4::LoginWithPassword() {
    if (!capabilityKnown_) Capability();
    // The password would go out where the server itself says it must not.
    if (OffersCapability("LOGINDISABLED"))
        throw EIdIMAP4Exception("The server does not allow logging in with a password on this connection "
                                "(LOGINDISABLED); choose a secure connection for this account.");
    ImapCommand login("LOGIN");
    login.String(Username).String(Password);
    if (Command(login) != IMAP_OK) {
        const std::string text = WithoutResponseCode(Reply().CompletionText());
        throw EIdIMAP4LoginFailed(text.empty() ? "The server refused the login." : text);
    }
    state_ = csAuthenticated;
}

void TIdIMAP4::Disconnect(bool notifyPeer) {
    // Must be read before closing, since afterwards Connected no longer tells whether there was a
    // session to end.
    const bool wasConnected = Connected();
    TIdMessageClient::Disconnect(notifyPeer);
    ForgetPlan();
    state_ = csNonAuthenticated;
    Capabilities.Clear();
    capabilityKnown_ = false;
    staleLines_.Clear();
    // Thrown last, so the session state is reset in this case too.
    if (notifyPeer && !wasConnected) throw EIdClosedSocket("Disconnected.");
}

void TIdIMAP4::DisconnectNotifyPeer() {
    // The sign-off would be answered only after those fetches; closing
    // drops them.
    if (!aheadTags_.empty()) return;
    const std::string tag = NewTag();
    // Goes round Command, which would first drain waiting lines and could throw on a BYE there;
    // listing BYE as expected keeps ReadResponse from taking the farewell for a lost connection.
    WriteCommand(tag, ImapCommand("LOGOUT"), {});
    ReadResponse(tag, {"BYE"});
}

void TIdIMAP4::KeepAlive() {
    Command(ImapCommand("NOOP"));
}

bool TIdIMAP4::Capability(StringList& list) {
    list.Clear();
    const bool ok = Command(ImapCommand("CAPABILITY"), {"CAPABILITY"}) == IMAP_OK;
    if (ok && !Reply().Text.Empty()) {
        std::vector<std::string> words = SplitItems(Reply().Text[0]);
        for (std::size_t i = 1; i < words.size(); ++i)
            list.Add(std::move(words[i]));
    }
    // A caller's own list leaves the flag alone. A refusal clears it, so the next check asks
    // again.
    if (&list == &Capabilities) capabilityKnown_ = ok;
    return ok;
}

std::string TIdIMAP4::SendCmd(std::string_view out, const std::string& response) {
    const std::string code = Command(ImapCommand(out));
    return CheckResponse(code, response);
}

void TIdIMAP4::DrainStaleLines() {
    TIdIOHandler& io = CheckConnected();
    if (MilliSecsToWaitToClearBuffer < 0) return;
    std::int64_t budget = IdMaxReplyBytes;
    try {
        while (io.CheckForDataOnSource(MilliSecsToWaitToClearBuffer)) {
            std::string line(Trim(ReadImapLine(io, budget)));
            if (line.empty()) continue;
            if (AsciiStartsWithIgnoreCase(line, "* BYE")) {
                CloseUnexpectedly();
                throw EIdDisconnectedProbablyIdledOut("Server has gracefully disconnected you, possibly "
                                                      "because the connection was idle for too long.");
            }
            // Kept and put in front of the next reply by ReadResponse, so an update sent between
            // commands, such as a new EXISTS count, still reaches mailBox_ while a mailbox is
            // selected.
            staleLines_.Add(std::move(line));
        }
    } catch (const EIdDisconnectedProbablyIdledOut&) {
        throw;
    } catch (...) {
        CloseUnexpectedly();
        throw;
    }
}

void TIdIMAP4::WriteCommand(const std::string& tag, const ImapCommand& cmd,
                            const std::vector<std::string>& expected) {
    TIdIOHandler& io = CheckConnected();
    const std::vector<ImapCommand::Piece>& pieces = cmd.Pieces();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ImapCommand::Piece& piece = pieces[i];
        // A line break would end the command early and make the server read the rest as a command
        // of its own.
        if (!piece.literal && piece.text.find_first_of("\r\n") != std::string::npos)
            throw EIdCommandHasLineBreak("A command may not hold a line break.");
        try {
            if (piece.literal) {
                io.Write(piece.text);
                DoWork(wmWrite, static_cast<std::int64_t>(piece.text.size()));
                // Skips the wait below: the server answers the announcement of a literal and not
                // its bytes, so the next piece follows at once.
                continue;
            }
            io.Write((i == 0 ? tag + " " : std::string()) + piece.text + "\r\n");
        } catch (...) {
            // How much of the command reached the server is not known.
            CloseUnexpectedly();
            throw;
        }
        // Before a literal the server must say +. Another answer means it refused, and the rest is
        // not sent; Command then finds that answer in Reply.
        if (i + 1 < pieces.size() && ReadResponse(tag, expected, true) != IMAP_CONT) return;
    }
}

std::string TIdIMAP4::Command(const ImapCommand& cmd, const std::vector<std::string>& expected,
                              const ImapLiteralTarget& target) {
    // It would be answered only after the fetches sent ahead, and their
    // answers would be taken for its own.
    if (!aheadTags_.empty())
        throw EIdIMAP4Exception("A command cannot be sent while the answers to fetches sent ahead are due.");
    DrainStaleLines();
    const std::string tag = NewTag();
    WriteCommand(tag, cmd, expected);
    // A literal the server refused to take ends the command early.
    if (Reply().Code() != IMAP_CONT && Reply().SequenceNumber == tag) return Reply().Code();
    // Without a literal Reply still holds an older answer with another tag, so the test above
    // fails and the answer is read here.
    return ReadResponse(tag, expected, false, target);
}

std::string TIdIMAP4::ReadResponse(const std::string& tag, const std::vector<std::string>& expected,
                                   bool continuation, const ImapLiteralTarget& target) {
    TIdIOHandler& io = CheckConnected();
    // Stale lines come first, in the order the server sent them. The explicit Clear is there
    // because a moved-from list need not be empty.
    StringList lines = std::move(staleLines_);
    staleLines_.Clear();
    const bool byeExpected = std::find(expected.begin(), expected.end(), IMAP_BYE) != expected.end();
    // A limit of 0 or less stands for none: the budget is then about 2.3 * 10^18 bytes.
    std::int64_t budget = io.MaxCapturedBytes > 0 ? io.MaxCapturedBytes : INT64_MAX / 4;
    try {
        for (;;) {
            std::string line(Trim(ReadImapLine(io, budget, target)));
            if (line.empty()) continue;
            if (!byeExpected && AsciiStartsWithIgnoreCase(line, "* BYE")) {
                CloseUnexpectedly();
                throw EIdDisconnectedProbablyIdledOut("Server has gracefully disconnected you, possibly "
                                                      "because the connection was idle for too long.");
            }
            lines.Add(std::move(line));
            const std::string& last = lines[lines.Count() - 1];
            if (IsTaggedBy(last, tag) || (continuation && IsContinuation(last))) break;
        }
    } catch (const EIdDisconnectedProbablyIdledOut&) {
        throw;
    } catch (const EIdConnClosedGracefully&) {
        CloseUnexpectedly();
        throw EIdConnClosedGracefully("The connection closed before the server's answer was complete.");
    } catch (...) {
        CloseUnexpectedly();
        throw;
    }
    Reply().SetFormattedReply(lines);
    // Any answer can carry news such as EXISTS or EXPUNGE, so the lines are applied before
    // KeepRequested works on the reply.
    if (state_ == csSelected)
        for (const std::string& line : Reply().Text)
            ApplyMailboxUpdate(mailBox_, line);
    Reply().KeepRequested(expected);
    return Reply().Code();
}

bool TIdIMAP4::SelectMailBox(const std::string& name) {
    CheckState({csAuthenticated, csSelected});
    ImapCommand select("SELECT");
    select.String(EncodeMailboxName(name));
    if (Command(select, {"FLAGS", "OK", "EXISTS", "RECENT"}) != IMAP_OK) {
        // A failed SELECT leaves no mailbox selected on the server, even when one was before.
        state_ = csAuthenticated;
        return false;
    }
    // [READ-WRITE] comes with the tagged completion.
    StringList lines = Reply().Text;
    // The completion text is given the form of an untagged OK line, so the parser handles "OK
    // [READ-WRITE] done" like the others.
    lines.Add("OK " + Reply().CompletionText());
    ParseSelectResult(mailBox_, lines, [this](const std::string& alert) {
        if (OnAlert) OnAlert(*this, alert);
    });
    mailBox_.Name = name;
    // Set before the retrievals, which need a selected mailbox. The result tells of the SELECT
    // alone.
    state_ = csSelected;
    if (RetrieveOnSelect == TIdRetrieveOnSelect::rsHeaders) RetrieveAllHeaders(&mailBox_.MessageList);
    if (RetrieveOnSelect == TIdRetrieveOnSelect::rsMessages) RetrieveAllMsgs(&mailBox_.MessageList);
    return true;
}

bool TIdIMAP4::CreateMailBox(const std::string& name) {
    CheckState({csAuthenticated, csSelected});
    ImapCommand create("CREATE");
    create.String(EncodeMailboxName(name));
    return Command(create) == IMAP_OK;
}

bool TIdIMAP4::ListMailBoxes(StringList& list) {
    CheckState({csAuthenticated, csSelected});
    ImapCommand listing("LIST");
    listing.String("").String("*");
    if (Command(listing, {"LIST"}) != IMAP_OK) return false;
    ParseListResult(list, MailBoxSeparator, Reply().Text);
    return true;
}

bool TIdIMAP4::ExpungeMailBox() {
    CheckState({csSelected});
    if (Command(ImapCommand("EXPUNGE")) != IMAP_OK) return false;
    // Forgotten only after the server's OK; after a refusal the messages are still there.
    mailBox_.DeletedMsgs.clear();
    return true;
}

bool TIdIMAP4::UIDExpungeMsgs(const std::vector<std::string>& uids) {
    CheckState({csSelected});
    // Checks every UID before sending, so one bad entry stops the whole request. 4 and 7 become
    // the set 4,7.
    for (const std::string& uid : uids)
        CheckUID(uid);
    if (uids.empty() || !HasUIDPlus()) return false;
    std::string set;
    for (const std::string& uid : uids)
        set += (set.empty() ? "" : ",") + uid;
    if (Command(ImapCommand("UID EXPUNGE").Atom(set)) != IMAP_OK) return false;
    mailBox_.DeletedMsgs.clear();
    return true;
}

bool TIdIMAP4::StoreFlags(const std::vector<int>& numbers, TIdIMAP4StoreDataItem method,
                          TIdMessageFlags flags) {
    CheckState({csSelected});
    for (const int number : numbers)
        CheckNumber(number);
    // An empty set is not valid in STORE, so nothing is sent.
    if (numbers.empty()) return false;
    std::string set;
    for (const int number : numbers)
        set += (set.empty() ? "" : ",") + std::to_string(number);
    // For messages 3 and 5 marked as deleted this sends STORE 3,5 +FLAGS.SILENT (\Deleted). The
    // numbers are positions, which shift after an expunge; UIDs do not.
    return Command(
               ImapCommand("STORE").Atom(set).Atom(StoreItem(method)).Atom("(" + FlagWords(flags) + ")")) ==
           IMAP_OK;
}

bool TIdIMAP4::UIDStoreFlags(const std::string& uid, TIdIMAP4StoreDataItem method, TIdMessageFlags flags) {
    CheckUID(uid);
    CheckState({csSelected});
    return Command(ImapCommand("UID STORE")
                       .Atom(uid)
                       .Atom(StoreItem(method))
                       .Atom("(" + FlagWords(flags) + ")")) == IMAP_OK;
}

bool TIdIMAP4::DeleteMsgs(const std::vector<int>& numbers) {
    // Marks the messages; ExpungeMailBox removes them.
    return StoreFlags(numbers, TIdIMAP4StoreDataItem::sdAdd, mfDeleted);
}

bool TIdIMAP4::UIDDeleteMsg(const std::string& uid) {
    return UIDStoreFlags(uid, TIdIMAP4StoreDataItem::sdAdd, mfDeleted);
}

bool TIdIMAP4::UIDCopyMsg(const std::string& uid, const std::string& mailbox, TIdUIDPlusResult* copied) {
    CheckUID(uid);
    CheckState({csSelected});
    ImapCommand copy("UID COPY");
    copy.Atom(uid).String(EncodeMailboxName(mailbox));
    if (Command(copy) != IMAP_OK) return false;
    // [COPYUID validity source-uids destination-uids]
    const std::vector<std::string> code = ResponseCode(Reply().CompletionText(), "COPYUID");
    // copied keeps its old content when the server sends no such code, though the copy succeeded.
    // "[COPYUID 7 4 19]" stores 7 and 19.
    if (copied != nullptr && code.size() == 3) *copied = {code[0], code[2]};
    return true;
}

std::string TIdIMAP4::AppendText(TIdMessage& msg) {
    std::ostringstream saved;
    const bool savingToFile = msg.SavingToFile;
    msg.SavingToFile = true; // kept as a saved copy is: Bcc included
    try {
        msg.SaveToStream(saved);
    } catch (...) {
        msg.SavingToFile = savingToFile;
        throw;
    }
    msg.SavingToFile = savingToFile;
    const std::string text = std::move(saved).str();
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        std::string_view line = std::string_view(text).substr(at, end - at);
        // The position is tested as well, so a single dot in the middle of the text does not cut
        // off the rest.
        if (end == text.size() && line == ".\r\n") break; // the end line of a transfer
        // The saved text carries the doubled dots of a mail transfer, while APPEND sends a counted
        // literal that needs none, so "..x" becomes ".x" again.
        if (line.front() == '.') line.remove_prefix(1);
        out += line;
        at = end;
    }
    return out;
}

bool TIdIMAP4::AppendMsg(const std::string& mailbox, TIdMessage& msg, TIdMessageFlags flags,
                         TIdUIDPlusResult* appended) {
    // Checked before AppendText, so a message is not written out for a command that cannot be
    // sent.
    CheckState({csAuthenticated, csSelected});
    if (mailbox.empty()) return false;
    return AppendMsgText(mailbox, AppendText(msg), flags, appended);
}

bool TIdIMAP4::AppendMsgText(const std::string& mailbox, std::string_view text, TIdMessageFlags flags,
                             TIdUIDPlusResult* appended) {
    CheckState({csAuthenticated, csSelected});
    if (mailbox.empty()) return false;
    ImapCommand append("APPEND");
    append.String(EncodeMailboxName(mailbox));
    // Flags are optional in APPEND, so without any the list is left out.
    if (const std::string words = FlagWords(flags); !words.empty()) append.Atom("(" + words + ")");
    append.Literal(text);
    std::string code;
    WithPartWork(wmWrite, static_cast<std::int64_t>(text.size()),
                 [&] { code = Command(append, {"APPEND"}); });
    if (code != IMAP_OK) return false;
    // [APPENDUID validity uid]
    const std::vector<std::string> uid = ResponseCode(Reply().CompletionText(), "APPENDUID");
    // As with COPYUID, a result of true does not mean appended was filled.
    if (appended != nullptr && uid.size() == 2) *appended = {uid[0], uid[1]};
    return true;
}

} // namespace zora
