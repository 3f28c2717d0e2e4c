// The FETCH operations of the IMAP4 client.

#include "core/ascii.h"
#include "core/number_text.h"
#include "maillib/dot_stuffing.h"
#include "maillib/imap4_client.h"

#include <charconv>
#include <map>
#include <ostream>
#include <sstream>

namespace zora {

namespace {

void CheckNumber(int number) {
    if (number < 1)
        throw EIdNumberInvalid(
            "Number parameter (relative message number or UID) is invalid; Must be 1 or greater.");
}

std::optional<int> NumberOf(const TIdIMAPLineStruct& line) {
    return line.HasStar ? ParseInt(line.MessageNumber) : std::nullopt;
}

// Reads the message from the bytes a server holds: the loader takes the
// dot-stuffed form of a transfer.
void LoadMessageBytes(TIdMessage& msg, std::string_view bytes, bool headersOnly) {
    std::string stuffed;
    stuffed.reserve(bytes.size() + bytes.size() / 64);
    DotStuffer().Append(bytes, [&stuffed](std::string_view piece) { stuffed += piece; });
    std::istringstream stream(std::move(stuffed));
    msg.LoadFromStream(stream, headersOnly);
}

std::string StateCode(TIdMessageFlags flags) {
    const bool deleted = (flags & mfDeleted) != 0;
    const bool seen = (flags & mfSeen) != 0;
    return deleted ? (seen ? "4" : "3") : (seen ? "1" : "2");
}

} // namespace

std::vector<TIdIMAPLineStruct> TIdIMAP4::FetchedLines(int msgNum, const std::vector<std::string>& items) {
    std::vector<TIdIMAPLineStruct> found;
    for (const std::string& line : Reply().Text) {
        TIdIMAPLineStruct parsed;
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
        Answer& answer = answers[*number];
        if (parsed.HasUID) {
            // A message keeps its UID for the session; two are a broken reply.
            if (!answer.uid.empty() && answer.uid != parsed.UID) return false;
            answer.uid = parsed.UID;
        }
        if (parsed.HasFlags) answer.flags = parsed.Flags;
        lineStruct_ = parsed;
    }
    if (last >= first && answers.size() != static_cast<std::size_t>(last - first) + 1) return false;
    for (const auto& [number, answer] : answers)
        if (answer.uid.empty() || !answer.flags) return false;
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
    std::int64_t size = -1;
    for (const TIdIMAPLineStruct& line : FetchedLines(msgNum, {"RFC822.SIZE"})) {
        if (!AsciiEqualIgnoreCase(line.IMAPFunction, "RFC822.SIZE")) continue;
        const std::string& value = line.IMAPValue;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || size < 0)
            throw EIdReplyIMAP4Error("Unexpected: the size of message " + std::to_string(msgNum) +
                                     " is not a number: " + value);
    }
    return size;
}

bool TIdIMAP4::RetrieveFlags(int msgNum, TIdMessageFlags& flags) {
    flags = 0;
    CheckNumber(msgNum);
    CheckState({csSelected});
    if (Command(ImapCommand("FETCH").Atom(std::to_string(msgNum)).Atom("(FLAGS)"), {"FETCH"}) != IMAP_OK)
        return false;
    bool found = false;
    for (const TIdIMAPLineStruct& line : FetchedLines(msgNum, {"FLAGS"})) {
        flags = line.Flags;
        found = true;
    }
    return found;
}

bool TIdIMAP4::FetchLiteral(int msgNum, const std::string& item, std::string& bytes) {
    CheckNumber(msgNum);
    CheckState({csSelected});
    bytes.clear();
    bool got = false;
    std::string code;
    const ImapLiteralTarget target = [&](std::string_view lineSoFar, std::int64_t size) -> std::string* {
        if (got) return nullptr;
        TIdIMAPLineStruct parsed;
        if (!ParseLastCmdResult(parsed, lineSoFar, "FETCH", {item}) || NumberOf(parsed) != msgNum ||
            !AsciiEqualIgnoreCase(parsed.IMAPFunction, item) || parsed.ByteCount != size)
            return nullptr;
        got = true;
        return &bytes;
    };
    WithPartWork(wmRead, 0, [&] {
        code = Command(ImapCommand("FETCH").Atom(std::to_string(msgNum)).Atom("(" + item + ")"),
                       {"FETCH", "UID"}, target);
    });
    // A message the server did not send (gone, say) is no empty message.
    if (code != IMAP_OK || !got) {
        bytes.clear();
        return false;
    }
    // Its UID and flags, from whichever of its lines gave them.
    TIdIMAPLineStruct merged;
    for (const TIdIMAPLineStruct& line : FetchedLines(msgNum, {})) {
        if (line.HasUID) {
            merged.UID = line.UID;
            merged.HasUID = true;
        }
        if (line.HasFlags) {
            merged.Flags = line.Flags;
            merged.HasFlags = true;
        }
    }
    lineStruct_ = merged;
    return true;
}

bool TIdIMAP4::RetrieveHeader(int msgNum, TIdMessage& msg) {
    std::string bytes;
    if (!FetchLiteral(msgNum, "RFC822.HEADER", bytes)) return false;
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

bool TIdIMAP4::RetrieveAllHeaders(TIdMessageCollection* list) {
    if (list == nullptr) return false;
    for (int n = 1; n <= mailBox_.TotalMsgs; ++n)
        if (!RetrieveHeader(n, list->Add().Msg())) return false;
    return true;
}

bool TIdIMAP4::RetrieveAllMsgs(TIdMessageCollection* list) {
    if (list == nullptr) return false;
    for (int n = 1; n <= mailBox_.TotalMsgs; ++n)
        if (!Retrieve(n, list->Add().Msg())) return false;
    return true;
}

} // namespace zora
