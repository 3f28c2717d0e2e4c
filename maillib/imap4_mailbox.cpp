/*
 * Turns the untagged lines of SELECT, LIST and EXPUNGE replies, already without their "* ", into
 * mailbox state. Lines of the form "n NAME" go through CountOf, which checks the name before it
 * parses the number, so other lines are not taken for broken counts. ParseSelectResult starts from
 * a cleared mailbox, while ApplyMailboxUpdate changes the values already there and so belongs
 * after it.
 */
#include "maillib/imap4_mailbox.h"

#include "core/ascii.h"
#include "maillib/imap4_reply.h"
#include "maillib/imap4_utf7.h"
#include "maillib/mail_text.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace zora {

namespace {

// The first two words of a line.
std::pair<std::string_view, std::string_view> TwoWords(std::string_view line) {
    line = Trim(line);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return {line, {}};
    std::string_view second = TrimLeft(line.substr(blank + 1));
    second = second.substr(0, second.find(' '));
    return {line.substr(0, blank), second};
}

// The whole text has to be a non-negative number that fits an int: "12x", "-1" and an empty text
// raise.
int Number(std::string_view text, std::string_view line) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        throw EIdReplyIMAP4Error(
            "Unexpected: a count in the server's reply is not a number, offending line: " +
            std::string(line));
    return value;
}

// The count of a line "n NAME", when its second word is name.
std::optional<int> CountOf(std::string_view line, std::string_view name) {
    const auto [first, second] = TwoWords(line);
    if (!AsciiEqualIgnoreCase(second, name)) return std::nullopt;
    return Number(first, line);
}

} // namespace

void TIdMailBox::Clear() {
    Attributes = TIdMailBoxAttributes::maNoselect;
    ChangeableFlags = 0;
    FirstUnseenMsg = 0;
    Flags = 0;
    Name.clear();
    MessageList.Clear();
    RecentMsgs = 0;
    // A SELECT reply without a READ-WRITE code therefore leaves the mailbox read-only.
    State = TIdMailBoxState::msReadOnly;
    TotalMsgs = 0;
    UIDNext.clear();
    UIDValidity.clear();
    UnseenMsgs = 0;
    DeletedMsgs.clear();
    SearchResult.clear();
}

void ParseSelectResult(TIdMailBox& mailbox, const StringList& lines,
                       const std::function<void(const std::string&)>& onAlert) {
    // This drops Name and MessageList too, so a caller that wants a name there sets it after this
    // call.
    mailbox.Clear();
    for (const std::string& line : lines) {
        if (const auto count = CountOf(line, "EXISTS")) mailbox.TotalMsgs = *count;
        if (const auto count = CountOf(line, "RECENT")) mailbox.RecentMsgs = *count;
        const auto [first, second] = TwoWords(line);
        if (AsciiEqualIgnoreCase(first, "FLAGS")) {
            // "FLAGS (\Seen \Draft)" gives the single item "\Seen \Draft", without its
            // parentheses, which ParseFlagWords splits again.
            const std::vector<std::string> items = SplitItems(Trim(std::string_view(line).substr(5)));
            mailbox.Flags = items.empty() ? 0 : ParseFlagWords(items[0]);
            continue;
        }
        if (!AsciiEqualIgnoreCase(first, "OK")) continue;
        // "OK [CODE args] text": only the code that opens the text counts.
        std::string_view rest = Trim(line);
        // A bare "OK" has no blank: min turns npos into the size, and the empty rest is skipped.
        rest = TrimLeft(rest.substr(std::min(rest.find(' '), rest.size())));
        if (rest.empty() || rest.front() != '[') continue;
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) continue;
        // "OK [UNSEEN 12] First unseen" gives the code "UNSEEN 12", split below into the name
        // "UNSEEN" and the args "12".
        const std::string_view code = rest.substr(1, close - 1);
        const std::string_view text = Trim(rest.substr(close + 1));
        const std::size_t blank = code.find(' ');
        const std::string_view name = code.substr(0, blank);
        const std::string_view args =
            blank == std::string_view::npos ? std::string_view() : Trim(code.substr(blank + 1));
        if (AsciiEqualIgnoreCase(name, "UIDVALIDITY")) {
            mailbox.UIDValidity = args;
        } else if (AsciiEqualIgnoreCase(name, "UIDNEXT")) {
            mailbox.UIDNext = args;
        } else if (AsciiEqualIgnoreCase(name, "PERMANENTFLAGS")) {
            const std::vector<std::string> items = SplitItems(args);
            mailbox.ChangeableFlags = items.empty() ? 0 : ParseFlagWords(items[0]);
        } else if (AsciiEqualIgnoreCase(name, "UNSEEN")) {
            // The number of the first unseen message, not a count of them, so UnseenMsgs stays 0.
            mailbox.FirstUnseenMsg = Number(args, line);
        } else if (AsciiEqualIgnoreCase(name, "READ-WRITE")) {
            mailbox.State = TIdMailBoxState::msReadWrite;
        } else if (AsciiEqualIgnoreCase(name, "READ-ONLY")) {
            mailbox.State = TIdMailBoxState::msReadOnly;
        } else if (AsciiEqualIgnoreCase(name, "ALERT")) {
            if (!text.empty() && onAlert) onAlert(std::string(text));
        }
    }
}

void ParseListResult(StringList& names, char& separator, const StringList& lines) {
    names.Clear();
    for (const std::string& line : lines) {
        const std::vector<std::string> items = SplitItems(line);
        // A line such as LIST (\Marked) "/" Work makes four items, and an empty "()" still counts
        // as one.
        if (items.size() <= 3 || !AsciiEqualIgnoreCase(items[0], "LIST")) continue;
        const std::string_view delimiter = Trim(items[items.size() - 2]);
        // When no LIST line is found, separator keeps the caller's value.
        separator = delimiter.empty() || AsciiEqualIgnoreCase(delimiter, "NIL") ? '\0' : delimiter[0];
        names.Add(DecodeMailboxName(Trim(items.back())));
    }
}

void ParseExpungeResult(TIdMailBox& mailbox, const StringList& lines) {
    // Each number holds at the moment of its report: messages 3 and 4 expunged in turn are
    // reported as 3 and 3. Repeats are kept and the order matters.
    mailbox.DeletedMsgs.clear();
    for (const std::string& line : lines)
        if (const auto number = CountOf(line, "EXPUNGE")) mailbox.DeletedMsgs.push_back(*number);
}

bool ApplyMailboxUpdate(TIdMailBox& mailbox, std::string_view line) {
    if (const auto count = CountOf(line, "EXISTS")) {
        mailbox.TotalMsgs = *count;
    } else if (const auto recent = CountOf(line, "RECENT")) {
        mailbox.RecentMsgs = *recent;
    } else if (const auto number = CountOf(line, "EXPUNGE")) {
        mailbox.DeletedMsgs.push_back(*number);
        // A later EXISTS line sets the total afresh; until then it is counted down here, but not
        // below zero.
        if (mailbox.TotalMsgs > 0) --mailbox.TotalMsgs;
    } else {
        return false;
    }
    return true;
}

} // namespace zora
