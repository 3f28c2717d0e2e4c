/*
 * Checks IMAP4 replies and takes their lines apart. SetFormattedReply sorts a reply into code,
 * tag, data lines and completion text, after which KeepRequested can move the data nobody asked
 * for to Extra. Single lines go through SplitItems, on which the flag and FETCH parsing rests. For
 * a response interrupted by a literal, ParseLastCmdResult reads the part before it and
 * ParseLastCmdResultButAppendInfo adds the part after it to the same structure.
 */
#include "maillib/imap4_reply.h"

#include "core/ascii.h"
#include "maillib/mail_text.h"

#include <algorithm>
#include <charconv>

namespace zora {

namespace {

const std::string* const ReplyCodes[] = {&IMAP_OK, &IMAP_NO, &IMAP_BAD, &IMAP_PREAUTH, &IMAP_BYE, &IMAP_CONT};

// The code in the form of the table, or empty when word is none of them.
std::string LookupCode(std::string_view word) {
    for (const std::string* code : ReplyCodes)
        if (AsciiEqualIgnoreCase(word, *code)) return *code;
    return {};
}

// Splits off the first blank-separated word; both parts trimmed.
std::pair<std::string, std::string> SplitWord(std::string_view text) {
    text = Trim(text);
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {std::string(text), {}};
    return {std::string(Trim(text.substr(0, blank))), std::string(Trim(text.substr(blank + 1)))};
}

[[noreturn]] void Unexpected(const std::string& what, std::string_view line = {}) {
    std::string message = "Unexpected: " + what;
    if (!line.empty()) message += ", offending line: " + std::string(line);
    throw EIdReplyIMAP4Error(message);
}

bool IsDigits(std::string_view text) {
    // The test for empty is needed, as all_of is true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "C" and at least one digit: the tags this client gives its commands.
bool IsCommandTag(std::string_view word) {
    return word.size() >= 2 && (word[0] == 'C' || word[0] == 'c') && IsDigits(word.substr(1));
}

// ParseLastCmdResult compares these exactly, so a command word in lower case is not recognised.
constexpr std::string_view CommandWords[] = {"CAPABILITY", "NOOP",        "LOGOUT", "AUTHENTICATE", "LOGIN",
                                             "SELECT",     "EXAMINE",     "CREATE", "DELETE",       "RENAME",
                                             "SUBSCRIBE",  "UNSUBSCRIBE", "LIST",   "LSUB",         "STATUS",
                                             "APPEND",     "CHECK",       "CLOSE",  "EXPUNGE",      "SEARCH",
                                             "FETCH",      "STORE",       "COPY",   "UID",          "X"};

// The order in which FlagWords writes the flags. It skips mfRecent, which only the server may set;
// ParseFlagWords does read it.
constexpr TIdMessageFlag FlagOrder[] = {mfAnswered, mfFlagged, mfDeleted, mfDraft, mfSeen, mfRecent};

// Index of the first item equal to name (any case) that has a successor.
std::size_t FindWithSuccessor(const std::vector<std::string>& items, std::string_view name) {
    // Stopping one short of the end keeps items[i + 1] in range for the caller.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (AsciiEqualIgnoreCase(items[i], name)) return i;
    return std::string::npos;
}

// Takes UID and FLAGS with their values out of items.
void TakeUidAndFlags(TIdIMAPLineStruct& into, std::vector<std::string>& items) {
    // Name and value go out together, so the names and values left in items stay in step. Nothing
    // is reset here: a field without a match keeps what it had.
    if (const std::size_t at = FindWithSuccessor(items, "UID"); at != std::string::npos) {
        into.UID = items[at + 1];
        into.HasUID = true;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at),
                    items.begin() + static_cast<std::ptrdiff_t>(at) + 2);
    }
    if (const std::size_t at = FindWithSuccessor(items, "FLAGS"); at != std::string::npos) {
        into.Flags = ParseFlagWords(items[at + 1]);
        into.HasFlags = true;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at),
                    items.begin() + static_cast<std::ptrdiff_t>(at) + 2);
    }
}

} // namespace

bool TIdReplyIMAP4::CheckIfCodeIsValid(const std::string& code) const {
    return Trim(code).empty() || !LookupCode(Trim(code)).empty();
}

void TIdReplyIMAP4::Clear() {
    TIdReply::Clear();
    SequenceNumber.clear();
    Extra.Clear();
    completion_.clear();
}

void TIdReplyIMAP4::RaiseReplyError() const {
    throw EIdReplyIMAP4Error("Default RaiseReply error");
}

void TIdReplyIMAP4::Assign(const TIdReply& source) {
    TIdReply::Assign(source);
    if (const auto* imap = dynamic_cast<const TIdReplyIMAP4*>(&source)) {
        SequenceNumber = imap->SequenceNumber;
        Extra = imap->Extra;
        completion_ = imap->completion_;
    } else {
        // A source of another reply class has no such fields, and old values must not mix with the
        // new reply.
        SequenceNumber.clear();
        Extra.Clear();
        completion_.clear();
    }
}

// Takes the last line as the completion and those before it as data lines, which must start with
// "*". The format checks come before the first store, so a malformed reply raises and leaves the
// object cleared.
void TIdReplyIMAP4::SetFormattedReply(const StringList& lines) {
    Clear();
    if (lines.Empty()) Unexpected("Logic error, SetFormattedReply called with an empty list of parameters");
    StringList text;
    for (std::size_t i = 0; i + 1 < lines.Count(); ++i) {
        const std::string& line = lines[i];
        if (Trim(line).empty()) continue;
        auto [word, rest] = SplitWord(line);
        if (rest.empty())
            Unexpected("Non-last response line (i.e. a data line) only contained one word, instead of a * "
                       "followed by one or more words",
                       line);
        if (word != "*") Unexpected("Non-last response line (i.e. a data line) did not start with a *", line);
        text.Add(std::move(rest));
    }
    const std::string& last = lines[lines.Count() - 1];
    if (Trim(last).empty())
        Unexpected(
            "Response (last) line was empty instead of containing a line with a response code like OK, "
            "NO, BAD, etc");
    // Three forms pass: "OK done", "* OK done" and "C41 OK done". In the last, "C41" is no code
    // but a tag, so the next word gives the code OK and "done" becomes rest.
    auto [word, rest] = SplitWord(last);
    std::string code = LookupCode(word);
    std::string sequence;
    bool tagged = false;
    if (code.empty()) {
        if (word == "*") {
            if (rest.empty()) Unexpected("Response (last) line contained only a *");
            sequence = "*";
        } else if (IsCommandTag(word)) {
            if (rest.empty())
                Unexpected(
                    "Response (last) line started with a command reference (like C41) but nothing else",
                    last);
            sequence = word;
            tagged = true;
        } else {
            Unexpected(
                "Line does not start with a command reference (like C41), a *, or a valid response like "
                "OK, BAD, etc",
                last);
        }
        auto [next, after] = SplitWord(rest);
        code = LookupCode(next);
        if (code.empty())
            Unexpected(tagged
                           ? "Line starts with a command reference (like C41) but next word was not a valid "
                             "response like OK, BAD, etc"
                           : "Response (last) line started with a * but next word was not a valid response "
                             "like OK, BAD, etc",
                       last);
        rest = std::move(after);
    }
    SetCode(code);
    SequenceNumber = std::move(sequence);
    // Copied before the next step moves rest away: to Extra after a tag, otherwise to Text behind
    // the data lines.
    completion_ = rest;
    // A completion may carry no text ("C5 OK"): it is no less complete.
    if (!rest.empty()) (tagged ? Extra : text).Add(std::move(rest));
    Text = std::move(text);
}

void TIdReplyIMAP4::KeepRequested(const std::vector<std::string>& names) {
    StringList kept;
    // Lines are moved out of Text, so it has to be replaced as a whole afterwards. The names are
    // compared exactly, case included.
    for (std::string& line : Text.Lines()) {
        if (Trim(line).empty()) continue;
        if (std::find(names.begin(), names.end(), DataName(line)) != names.end()) {
            kept.Add(std::move(line));
        } else {
            Extra.Add(std::move(line));
        }
    }
    Text = std::move(kept);
}

// "12 FETCH (...)" gives "FETCH", "SEARCH 4 7" gives "SEARCH", and a lone "12" gives an empty
// name.
std::string DataName(std::string_view line) {
    auto [first, rest] = SplitWord(line);
    if (!IsDigits(first)) return first;
    return SplitWord(rest).first;
}

// Cuts text into words, quoted strings and parenthesised lists. A string loses its quotes and
// escapes; a list becomes one item with its inside left as it is, so that it can be split again.
// FLAGS (\Seen) X "a b" gives four items: FLAGS, \Seen, X and a b. Empty strings and lists give
// empty items, which keeps names and values in step.
std::vector<std::string> SplitItems(std::string_view text, bool keepParentheses) {
    std::vector<std::string> items;
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (at < size) {
        const char c = text[at];
        if (c == ' ') {
            ++at;
        } else if (c == '"') {
            std::string item;
            ++at;
            while (at < size && text[at] != '"') {
                if (text[at] == '\\' && at + 1 < size && (text[at + 1] == '"' || text[at + 1] == '\\')) ++at;
                item += text[at++];
            }
            ++at; // the closing quote, when there is one
            items.push_back(std::move(item));
        } else if (c == '(') {
            const std::size_t start = at;
            int depth = 0;
            // Parentheses inside a quoted string do not count, and an escaped character is passed
            // over, so that \" does not end the string.
            bool quoted = false;
            for (; at < size; ++at) {
                const char d = text[at];
                if (quoted) {
                    if (d == '\\' && at + 1 < size) {
                        ++at;
                    } else if (d == '"') {
                        quoted = false;
                    }
                } else if (d == '"') {
                    quoted = true;
                } else if (d == '(') {
                    ++depth;
                } else if (d == ')' && --depth == 0) {
                    break;
                }
            }
            // Stopped at the matching parenthesis: "(a (b))" breaks at index 6 and gives "a (b)",
            // or all of it with keepParentheses.
            if (at < size) {
                items.push_back(keepParentheses ? std::string(text.substr(start, at + 1 - start))
                                                : std::string(text.substr(start + 1, at - start - 1)));
                ++at;
            } else {
                // Unfinished: the rest without its opening parenthesis.
                std::string_view rest = text.substr(start + 1);
                if (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
                items.emplace_back(rest);
            }
        } else {
            // Only a blank ends a word, so brackets, quotes or parentheses inside it stay part of
            // it.
            const std::size_t end = std::min(text.find(' ', at), size);
            items.emplace_back(text.substr(at, end - at));
            at = end;
        }
    }
    return items;
}

TIdMessageFlags ParseFlagWords(std::string_view words) {
    TIdMessageFlags flags = 0;
    // Words that match no flag in the table, such as a server's own keywords, are dropped.
    for (const std::string& word : SplitItems(words))
        for (const TIdMessageFlag flag : FlagOrder)
            if (AsciiEqualIgnoreCase(word, MessageFlagName(flag))) flags |= flag;
    return flags;
}

std::string FlagWords(TIdMessageFlags flags) {
    std::string words;
    for (const TIdMessageFlag flag : FlagOrder) {
        if (flag == mfRecent || (flags & flag) == 0) continue;
        if (!words.empty()) words += ' ';
        words += MessageFlagName(flag);
    }
    return words;
}

// Works from the left: star, number, command, then a plain value or a list. "* 9 FETCH (UID 12
// RFC822.HEADER {2048}" sets message number 9, command FETCH, ByteCount 2048, IMAPFunction
// RFC822.HEADER and UID 12, with Complete false. A return of false may leave into partly filled.
bool ParseLastCmdResult(TIdIMAPLineStruct& into, std::string_view line, std::string_view expectedCommand,
                        const std::vector<std::string>& expectedItems) {
    into.Reset();
    std::string_view rest = Trim(line);
    // A word counts only when a blank follows it, so a line that ends with its command word
    // returns false.
    auto nextWord = [&rest](std::string_view& word) {
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) return false;
        word = rest.substr(0, blank);
        rest = TrimLeft(rest.substr(blank + 1));
        return true;
    };
    std::string_view word;
    if (!nextWord(word)) return false;
    if (word == "*") {
        into.HasStar = true;
        if (!nextWord(word)) return false;
    }
    if (IsDigits(word)) {
        into.MessageNumber = word;
        if (!nextWord(word)) return false;
    }
    if (std::find(std::begin(CommandWords), std::end(CommandWords), word) == std::end(CommandWords))
        return false;
    into.Command = word;
    const bool commandMatches = expectedCommand.empty() || into.Command == expectedCommand;
    // "SEARCH 4 7" has no list: "4 7" becomes the value, and expectedItems is not looked at.
    if (rest.empty() || rest.front() != '(') {
        into.IMAPValue = rest;
        return commandMatches;
    }
    rest.remove_prefix(1);
    rest = TrimRight(rest);
    into.Complete = !rest.empty() && rest.back() == ')';
    if (into.Complete) rest.remove_suffix(1);
    std::vector<std::string> items = SplitItems(rest);
    // The size has to go before the next step, which takes the last item as the name of the
    // literal's data.
    if (!items.empty() && items.back().size() >= 2 && items.back().front() == '{' &&
        items.back().back() == '}') {
        std::string_view size = std::string_view(items.back()).substr(1, items.back().size() - 2);
        if (!size.empty() && size.back() == '+') size.remove_suffix(1); // a non-synchronising literal
        if (AsciiEqualIgnoreCase(size, "NIL")) {
            into.ByteCount = 0;
        } else {
            std::int64_t value = -1;
            const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), value);
            // "{}", a sign and a number too large for 64 bits all raise here.
            if (!IsDigits(size) || ec != std::errc() || end != size.data() + size.size())
                Unexpected("The size of a literal is not a number", line);
            into.ByteCount = value;
        }
        items.pop_back();
    }
    if (!into.Complete && !items.empty()) {
        into.IMAPFunction = items.back();
        items.pop_back();
    }
    TakeUidAndFlags(into, items);
    bool found = false;
    if (!expectedItems.empty()) {
        for (const std::string& item : expectedItems) {
            // UID and FLAGS are no longer in items, so their Has fields stand for them. A match
            // here leaves IMAPValue as it is.
            if ((AsciiEqualIgnoreCase(item, "UID") && into.HasUID) ||
                (AsciiEqualIgnoreCase(item, "FLAGS") && into.HasFlags) ||
                (!into.IMAPFunction.empty() && AsciiEqualIgnoreCase(item, into.IMAPFunction))) {
                found = true;
                break;
            }
        }
        // The order of expectedItems decides, not that of the line: with INTERNALDATE expected
        // before RFC822.SIZE, a line holding both gives INTERNALDATE. A name at the very end of
        // items matches without setting a value.
        for (auto item = expectedItems.begin(); !found && item != expectedItems.end(); ++item) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!AsciiEqualIgnoreCase(items[i], *item)) continue;
                into.IMAPFunction = items[i];
                if (i + 1 < items.size()) into.IMAPValue = items[i + 1];
                found = true;
                break;
            }
        }
    } else if (into.Complete && items.size() >= 2) {
        // With nothing expected the last pair counts: "(UID 5 RFC822.SIZE 512)" gives RFC822.SIZE
        // and 512, as the UID is already taken out.
        into.IMAPFunction = items[items.size() - 2];
        into.IMAPValue = items.back();
    }
    return commandMatches && (expectedItems.empty() || found);
}

// Reads what follows a literal and does not reset into, so it has to run after ParseLastCmdResult.
// " FLAGS (\Seen))" loses its last parenthesis, the one that closes the FETCH list, and adds the
// flag \Seen; a lone ")" changes nothing.
void ParseLastCmdResultButAppendInfo(TIdIMAPLineStruct& into, std::string_view line) {
    std::string_view rest = Trim(line);
    if (!rest.empty() && rest.front() == ')') rest = Trim(rest.substr(1));
    if (!rest.empty() && rest.back() == ')') rest = Trim(rest.substr(0, rest.size() - 1));
    std::vector<std::string> items = SplitItems(rest);
    TakeUidAndFlags(into, items);
}

} // namespace zora
