// The FETCH operations of the IMAP4 client.

#include "core/ascii.h"
#include "core/number_text.h"
#include "maillib/dot_stuffing.h"
#include "maillib/imap4_client.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <ostream>
#include <sstream>

namespace zora {

namespace {

// Message numbers start at 1, so a 0 or negative number raises here before a command is written.
void CheckNumber(int number) {
    if (number < 1)
        throw EIdNumberInvalid(
            "Number parameter (relative message number or UID) is invalid; Must be 1 or greater.");
}

// Empty when the line has no star or its number does not parse. An empty optional equals no int,
// so callers can compare the result with a message number directly.
std::optional<int> NumberOf(const TIdIMAPLineStruct& line) {
    return line.HasStar ? ParseInt(line.MessageNumber) : std::nullopt;
}

// Reads the message from the bytes a server holds: the loader takes the
// dot-stuffed form of a transfer.
void LoadMessageBytes(TIdMessage& msg, std::string_view bytes, bool headersOnly) {
    std::string stuffed;
    // Room for one added byte per 64, so 6400 bytes reserve 6500. A message with more dotted lines
    // still fits, as the string grows.
    stuffed.reserve(bytes.size() + bytes.size() / 64);
    // A line ".x" becomes "..x" here and the loader takes the extra dot off again. Unstuffed, a
    // line holding a lone dot would read as the end of the message.
    DotStuffer().Append(bytes, [&stuffed](std::string_view piece) { stuffed += piece; });
    std::istringstream stream(std::move(stuffed));
    msg.LoadFromStream(stream, headersOnly);
}

// Raises on a value that is no plain size, since -1 already means that the server gave none. The
// whole text has to be consumed: "12a" stops early, "" and "-5" are refused, and a number too big
// for 64 bits sets ec.
std::int64_t SizeValue(const TIdIMAPLineStruct& line, int msgNum) {
    const std::string& value = line.IMAPValue;
    std::int64_t size = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || size < 0)
        throw EIdReplyIMAP4Error("Unexpected: the size of message " + std::to_string(msgNum) +
                                 " is not a number: " + value);
    return size;
}

// Only these two flags count; an answered or flagged message gets the same code as one without
// those marks.
std::string StateCode(TIdMessageFlags flags) {
    const bool deleted = (flags & mfDeleted) != 0;
    const bool seen = (flags & mfSeen) != 0;
    return deleted ? (seen ? "4" : "3") : (seen ? "1" : "2");
}

} // namespace

// Walks the whole last reply, so it must be called before another command replaces it. As a side
// effect lineStruct_ is left at the last matching line, or unchanged when none matches.
std::vector<TIdIMAPLineStruct> TIdIMAP4::FetchedLines(int msgNum, const std::vector<std::string>& items) {
    std::vector<TIdIMAPLineStruct> found;
    for (const std::string& line : Reply().Text) {
        TIdIMAPLineStruct parsed;
        // The reply's text is kept without its leading "* ", which the parser needs to see an
        // untagged line.
        const bool matches = ParseLastCmdResult(parsed, "* " + line, "FETCH", items);
        if (matches && NumberOf(parsed) == msgNum) {
            lineStruct_ = parsed;
            found.push_back(std::move(parsed));
        }
    }
    return found;
}

bool TIdIMAP4::GetUID(int msgNum, std::string& uid) {
    uid.clear();
    CheckNumber(msgNum);
    CheckState({csSelected});
    if (Command(ImapCommand("FETCH").Atom(std::to_string(msgNum)).Atom("(UID)"), {"FETCH"}) != IMAP_OK)
        return false;
    // With several lines for the message the last one wins. Since uid was cleared at the start, it
    // stays empty when none matches, and that is the False below.
    for (const TIdIMAPLineStruct& line : FetchedLines(msgNum, {"UID"}))
        uid = line.UID;
    return !uid.empty();
}

bool TIdIMAP4::RetrieveUIDsAndStates(int first, int last, StringList& uids, StringList& states) {
    CheckState({csSelected});
    const std::string range = std::to_string(first) + ":" + std::to_string(last);
    if (Command(ImapCommand("FETCH").Atom(range).Atom("(UID FLAGS)"), {"FETCH"}) != IMAP_OK) return false;
    struct Answer {
        std::string uid;
        std::optional<TIdMessageFlags> flags;
    };
    // By message number: another session's flag change may come unasked,
    // before or after the line asked for, and a later line has the newer flags.
    std::map<int, Answer> answers;
    for (const std::string& line : Reply().Text) {
        TIdIMAPLineStruct parsed;
        if (!ParseLastCmdResult(parsed, "* " + line, "FETCH", {})) continue;
        const std::optional<int> number = NumberOf(parsed);
        if (!number || *number < first || *number > last) continue;
        // Creates the entry on first sight, so UID and flags may come on separate lines in either
        // order. An entry that only ever got flags keeps an empty uid and is caught below.
        Answer& answer = answers[*number];
        if (parsed.HasUID) {
            // A message keeps its UID for the session; two are a broken reply.
            if (!answer.uid.empty() && answer.uid != parsed.UID) return false;
            answer.uid = parsed.UID;
        }
        if (parsed.HasFlags) answer.flags = parsed.Flags;
        lineStruct_ = parsed;
    }
    // The keys are distinct and all within first..last, so the count alone proves that none is
    // missing: 3..5 needs 3 entries.
    if (last >= first && answers.size() != static_cast<std::size_t>(last - first) + 1) return false;
    // Everything is checked before anything is added, so the caller's lists never get part of a
    // range.
    for (const auto& [number, answer] : answers)
        if (answer.uid.empty() || !answer.flags) return false;
    // The map runs in ascending number order, so the lists follow the mailbox even when the server
    // answered out of order.
    for (const auto& [number, answer] : answers) {
        uids.Add(answer.uid);
        states.Add(StateCode(*answer.flags));
    }
    return true;
}

std::int64_t TIdIMAP4::RetrieveMsgSize(int msgNum) {
    CheckNumber(msgNum);
    CheckState({csSelected});
    if (Command(ImapCommand("FETCH").Atom(std::to_string(msgNum)).Atom("(RFC822.SIZE)"), {"FETCH"}) !=
        IMAP_OK)
        return -1;
    // Stays -1 when the command succeeds but no line gives a size; a size that cannot be read
    // raises instead.
    std::int64_t size = -1;
    for (const TIdIMAPLineStruct& line : FetchedLines(msgNum, {"RFC822.SIZE"}))
        if (AsciiEqualIgnoreCase(line.IMAPFunction, "RFC822.SIZE")) size = SizeValue(line, msgNum);
    return size;
}

bool TIdIMAP4::RetrieveMsgSizes(int first, int last, std::vector<std::int64_t>& sizes) {
    CheckNumber(first);
    CheckState({csSelected});
    sizes.clear();
    const std::string range = std::to_string(first) + ":" + std::to_string(last);
    if (Command(ImapCommand("FETCH").Atom(range).Atom("(RFC822.SIZE)"), {"FETCH"}) != IMAP_OK) return false;
    // Each slot starts as "none given". For 4..6 there are three, and the size of message 5 goes
    // to index 1.
    if (last >= first) sizes.assign(static_cast<std::size_t>(last - first) + 1, -1);
    for (const std::string& line : Reply().Text) {
        TIdIMAPLineStruct parsed;
        if (!ParseLastCmdResult(parsed, "* " + line, "FETCH", {"RFC822.SIZE"}) ||
            !AsciiEqualIgnoreCase(parsed.IMAPFunction, "RFC822.SIZE"))
            continue;
        const std::optional<int> number = NumberOf(parsed);
        // Also guards the index below: when last is less than first, no number passes both tests
        // and the empty vector is never touched.
        if (!number || *number < first || *number > last) continue;
        sizes[static_cast<std::size_t>(*number - first)] = SizeValue(parsed, *number);
    }
    return true;
}

bool TIdIMAP4::RetrieveFlags(int msgNum, TIdMessageFlags& flags) {
    flags = 0;
    CheckNumber(msgNum);
    CheckState({csSelected});
    if (Command(ImapCommand("FETCH").Atom(std::to_string(msgNum)).Atom("(FLAGS)"), {"FETCH"}) != IMAP_OK)
        return false;
    // Needed because flags of 0 are a valid answer: a message without flags is still a success.
    bool found = false;
    for (const TIdIMAPLineStruct& line : FetchedLines(msgNum, {"FLAGS"})) {
        flags = line.Flags;
        found = true;
    }
    return found;
}

namespace {

// Takes the UID and flags that line gave into into.
void MergeInfo(TIdIMAPLineStruct& into, const TIdIMAPLineStruct& line) {
    if (line.HasUID) {
        into.UID = line.UID;
        into.HasUID = true;
    }
    if (line.HasFlags) {
        into.Flags = line.Flags;
        into.HasFlags = true;
    }
}

} // namespace

// Fetches one message literal, either by sending a FETCH now or by reading the answer to one sent
// ahead. On success lineStruct_ holds the UID and flags the server gave along with it, which
// Retrieve reads right afterwards.
bool TIdIMAP4::FetchLiteral(int msgNum, const std::string& item, std::string& bytes) {
    CheckNumber(msgNum);
    CheckState({csSelected});
    bytes.clear();
    bool got = false;
    std::string code;
    TIdIMAPLineStruct merged;
    // Only whole messages are sent ahead, so a header fetch takes the unplanned path even for the
    // message at the front.
    const bool planned = item == "RFC822" && !planned_.empty() && planned_.front() == msgNum;
    if (planned) {
        // Must run before the pop, while tag i still belongs to planned_[i]. It leaves at least
        // one tag outstanding, so the front() below has one to take.
        SendAhead();
        planned_.pop_front();
        // The data came during an earlier message's turn. With got already set a second copy is
        // declined, but this message's own completion is still to be read below.
        if (const auto early = early_.find(msgNum); early != early_.end()) {
            bytes = std::move(early->second.bytes);
            merged = early->second.info;
            got = true;
            early_.erase(early);
        }
    }
    // Asked for each literal with the line read up to it; the result is the string to fill, or
    // null to decline it. The item and byte count must match too, so that no other literal lands
    // in bytes.
    const ImapLiteralTarget target = [&](std::string_view lineSoFar, std::int64_t size) -> std::string* {
        TIdIMAPLineStruct parsed;
        if (!ParseLastCmdResult(parsed, lineSoFar, "FETCH", {item}) ||
            !AsciiEqualIgnoreCase(parsed.IMAPFunction, item) || parsed.ByteCount != size)
            return nullptr;
        const std::optional<int> number = NumberOf(parsed);
        if (number == msgNum && !got) {
            got = true;
            return &bytes;
        }
        // A server may answer the fetches sent ahead together, the data of
        // them all before the first completion: each message is kept for
        // its turn.
        const auto due =
            planned_.begin() + static_cast<std::ptrdiff_t>(std::min(aheadTags_.size(), planned_.size()));
        if (planned && number && *number != msgNum && std::find(planned_.begin(), due, *number) != due &&
            early_.find(*number) == early_.end())
            return &early_[*number].bytes;
        return nullptr;
    };
    if (planned) {
        // A copy, since the pop destroys the element that front() refers to.
        const std::string tag = aheadTags_.front();
        aheadTags_.pop_front();
        WithPartWork(wmRead, 0, [&] { code = ReadResponse(tag, {"FETCH", "UID"}, false, target); });
        // Taken after each completion, because the next one replaces the reply these lines stand
        // in.
        for (auto& [number, early] : early_)
            for (const TIdIMAPLineStruct& line : FetchedLines(number, {}))
                MergeInfo(early.info, line);
    } else {
        // Out of the planned order the answers on their way would be taken
        // for this message's.
        if (!aheadTags_.empty()) {
            CloseUnexpectedly();
            throw EIdIMAP4Exception("Message " + std::to_string(msgNum) +
                                    " was asked for out of the planned order.");
        }
        ForgetPlan();
        const ImapCommand fetch = ImapCommand("FETCH").Atom(std::to_string(msgNum)).Atom("(" + item + ")");
        WithPartWork(wmRead, 0, [&] { code = Command(fetch, {"FETCH", "UID"}, target); });
    }
    // A message the server did not send (gone, say) is no empty message.
    if (code != IMAP_OK || !got) {
        // The literal may have arrived before a NO completion, so the bytes are dropped.
        bytes.clear();
        return false;
    }
    // Its UID and flags, from whichever of its lines gave them.
    for (const TIdIMAPLineStruct& line : FetchedLines(msgNum, {}))
        MergeInfo(merged, line);
    // Replaces the single line that FetchedLines left there. Only UID, flags and their Has marks
    // are filled in.
    lineStruct_ = merged;
    return true;
}

// Nothing is sent yet; the first planned retrieval does that. The numbers are checked before the
// old plan is replaced, so a bad one leaves it as it was.
void TIdIMAP4::PlanRetrievals(std::vector<int> msgNums, std::size_t ahead) {
    if (!aheadTags_.empty()) throw EIdIMAP4Exception("Retrievals planned earlier are still under way.");
    for (const int number : msgNums)
        CheckNumber(number);
    planned_.assign(msgNums.begin(), msgNums.end());
    ahead_ = ahead;
}

void TIdIMAP4::SendAhead() {
    // The one asked for and those that follow go out in one write, and more
    // only once half of them are answered: fewer, fuller writes.
    const std::size_t wanted = std::min(planned_.size(), ahead_ + 1);
    // With ahead 16 and a long plan the first call sends 17. Later calls send nothing until the
    // tenth finds 8 left and sends 9 more. With ahead 0 each call sends just the one asked for.
    if (aheadTags_.size() >= wanted || aheadTags_.size() > ahead_ / 2) return;
    // Only with no fetch outstanding: otherwise the lines waiting may be answers, which must be
    // left to ReadResponse.
    if (aheadTags_.empty()) DrainStaleLines();
    TIdIOHandler& io = CheckConnected();
    io.WriteBufferOpen();
    try {
        while (aheadTags_.size() < wanted) {
            const std::string tag = NewTag();
            // The tags run parallel to the front of planned_, so their count is the index of the
            // first message not yet sent.
            io.Write(tag + " FETCH " + std::to_string(planned_[aheadTags_.size()]) + " (RFC822)\r\n");
            aheadTags_.push_back(tag);
        }
        io.WriteBufferClose();
    } catch (...) {
        // Some tags may already be queued for commands that never went out. Waiting for their
        // answers would put the session out of step, so it ends here.
        io.WriteBufferCancel();
        CloseUnexpectedly();
        throw;
    }
}

bool TIdIMAP4::RetrieveHeader(int msgNum, TIdMessage& msg) {
    std::string bytes;
    if (!FetchLiteral(msgNum, "RFC822.HEADER", bytes)) return false;
    // Cleared only after the fetch succeeded, so a failure leaves msg as it was.
    msg.Clear();
    LoadMessageBytes(msg, bytes, true);
    return true;
}

bool TIdIMAP4::Retrieve(int msgNum, TIdMessage& msg) {
    std::string bytes;
    if (!FetchLiteral(msgNum, "RFC822", bytes)) return false;
    msg.Clear();
    msg.NoDecode = false;
    LoadMessageBytes(msg, bytes, false);
    // Set after Clear and the load so that neither overwrites them, and before another fetch
    // changes lineStruct_.
    msg.UID = lineStruct_.UID;
    msg.Flags = lineStruct_.Flags;
    return true;
}

bool TIdIMAP4::RetrieveNoDecodeToStream(int msgNum, std::ostream& stream) {
    std::string bytes;
    if (!FetchLiteral(msgNum, "RFC822", bytes)) return false;
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
}

// The item is added before its fetch, so after a failure the list keeps those read so far and,
// last, the one for the message that failed.
bool TIdIMAP4::RetrieveAllHeaders(TIdMessageCollection* list) {
    if (list == nullptr) return false;
    for (int n = 1; n <= mailBox_.TotalMsgs; ++n)
        if (!RetrieveHeader(n, list->Add().Msg())) return false;
    return true;
}

// Makes no plan itself, so each message costs a round trip. A caller can plan 1 to TotalMsgs
// first, as the messages are asked for in that order.
bool TIdIMAP4::RetrieveAllMsgs(TIdMessageCollection* list) {
    if (list == nullptr) return false;
    for (int n = 1; n <= mailBox_.TotalMsgs; ++n)
        if (!Retrieve(n, list->Add().Msg())) return false;
    return true;
}

} // namespace zora
