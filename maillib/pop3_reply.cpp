/*
 * Splits the lines of a POP3 reply into a code, text lines and an optional bracketed response
 * code, and renders them back. SetFormattedReply does the parsing, with CodeEnd deciding where a
 * line's code stops, and FormattedReply is its counterpart. The base class's SetCode calls the
 * virtual Clear, which here also drops the response code, so a code has to be set before the text
 * and the response code.
 */
#include "maillib/pop3_reply.h"

#include "core/ascii.h"
#include "maillib/mail_text.h"

namespace zora {

namespace {

// Holds addresses, not copies, so the table is valid even before the strings it points to are
// constructed.
const std::string* const ReplyCodes[] = {&ST_OK, &ST_ERR, &ST_SASLCONTINUE};
constexpr std::string_view EnhancedCodes[] = {"IN-USE", "LOGIN-DELAY", "SYS/PERM", "SYS/TEMP", "AUTH"};

// Where a line's code ends: after an optional leading "-", at the first blank
// or "-"; npos when the code runs to the line's end.
std::size_t CodeEnd(std::string_view line) {
    // Starting at 1 steps over the "-" that belongs to the code: "-ERR busy" ends at index 4, not
    // 0, and "+OK-more" at 3.
    return line.find_first_of(" -", !line.empty() && line[0] == '-' ? 1 : 0);
}

// The line's code in the form of the table, or empty when it is none of them.
std::string LookupCode(std::string_view line) {
    const std::string_view code = line.substr(0, CodeEnd(line));
    for (const std::string* known : ReplyCodes)
        if (AsciiEqualIgnoreCase(code, *known)) return *known;
    return {};
}

std::string TextOf(std::string_view line) {
    const std::size_t end = CodeEnd(line);
    return end == std::string_view::npos ? std::string() : std::string(line.substr(end + 1));
}

// Strict: the word is one of the codes in brackets exactly. Otherwise the
// bracketed word need only begin with one of them, in any case.
bool IsValidEnhancedCode(std::string_view word, bool strict) {
    if (Trim(word).empty()) return true;
    if (word.size() < 2 || word.front() != '[' || word.back() != ']') return false;
    const std::string_view inner = word.substr(1, word.find(']') - 1);
    for (const std::string_view code : EnhancedCodes) {
        // The size test (4 + 2 for "[AUTH]") rejects "[AUTH]x]", whose inner part is AUTH as well.
        // The loose form lets "[login-delay/60]" through.
        if (strict ? word.size() == code.size() + 2 && inner == code : AsciiStartsWithIgnoreCase(inner, code))
            return true;
    }
    return false;
}

} // namespace

bool TIdReplyPOP3::CheckIfCodeIsValid(const std::string& code) const {
    return Trim(code).empty() || !LookupCode(code).empty();
}

bool TIdReplyPOP3::IsEndMarker(const std::string& line) const {
    const std::size_t end = CodeEnd(line);
    return end == std::string::npos || line[end] != '-';
}

void TIdReplyPOP3::SetFormattedReply(const StringList& lines) {
    Clear();
    if (lines.Empty()) return;
    const std::string code = LookupCode(lines[0]);
    bool found = !code.empty();
    if (found) SetCode(code);
    StringList text;
    for (const std::string& line : lines) {
        if (!found) found = !LookupCode(line).empty();
        std::string lineText = TextOf(line);
        if (Code() == ST_ERR) {
            const std::string word = lineText.substr(0, lineText.find(' '));
            if (!word.empty() && IsValidEnhancedCode(word, false)) {
                enhancedCode_ = word;
                // "[IN-USE] locked" loses 8 + 1 characters and leaves "locked"; when the word is
                // all there is, erase stops at the end.
                lineText.erase(0, word.size() + 1);
            }
        }
        text.Add(std::move(lineText));
    }
    // SetCode clears Text, so the lines are gathered in a local list and moved in only after this.
    if (!found) SetCode(ST_ERR);
    Text = std::move(text);
}

StringList TIdReplyPOP3::FormattedReply() const {
    if (Trim(Code()).empty()) return Text;
    StringList lines;
    if (Text.Empty()) {
        lines.Add(Code());
        return lines;
    }
    const std::string enhanced = Code() == ST_ERR && !enhancedCode_.empty() ? enhancedCode_ + " " : "";
    for (std::size_t i = 0; i < Text.Count(); ++i)
        lines.Add(Code() + (i + 1 < Text.Count() ? "-" : " ") + enhanced + Text[i]);
    return lines;
}

void TIdReplyPOP3::Clear() {
    TIdReply::Clear();
    enhancedCode_.clear();
}

void TIdReplyPOP3::RaiseReplyError() const {
    throw EIdReplyPOP3Error(Code(), TextAsString());
}

void TIdReplyPOP3::Assign(const TIdReply& source) {
    TIdReply::Assign(source);
    const auto* pop3 = dynamic_cast<const TIdReplyPOP3*>(&source);
    // A source of another reply kind carries no response code, so an old one must not survive
    // beside the new text.
    enhancedCode_ = pop3 != nullptr ? pop3->enhancedCode_ : std::string();
}

void TIdReplyPOP3::SetEnhancedCode(std::string_view value) {
    if (value.empty()) {
        enhancedCode_.clear();
        return;
    }
    std::string code = AsciiUpperCase(value);
    if (code.front() != '[') code.insert(0, "[");
    if (code.back() != ']') code += ']';
    // Checked on a local copy: "in-use" becomes "[IN-USE]" and passes, while a refused value
    // throws and leaves the old code in place.
    if (!IsValidEnhancedCode(code, true))
        throw EIdPOP3ReplyInvalidEnhancedCode("Invalid Enhanced Code: " + std::string(value));
    enhancedCode_ = std::move(code);
}

} // namespace zora
