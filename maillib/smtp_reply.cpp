/*
 * Turns the lines of an SMTP reply into code, text and enhanced code, and back again.
 * SetFormattedReply takes the code from the first line and moves an enhanced code out of the text
 * into EnhancedCode; FormattedReply puts it back in front of each text line. The same enhanced
 * code travels with the error that RaiseReplyError throws.
 */
#include "maillib/smtp_reply.h"

#include "core/number_text.h"
#include "maillib/mail_text.h"

#include <vector>

namespace zora {

namespace {

// Empty parts are kept: "2..0" gives "2", "" and "0", and an empty text gives one empty part. The
// parts are views, so the characters behind text must outlive them.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// One to three digits, as RFC 3463 writes subject and detail.
bool IsCodeNumber(std::string_view part) {
    return !part.empty() && part.size() <= 3 &&
           part.find_first_not_of("0123456789") == std::string_view::npos;
}

// Gets parts that IsValidReplyCode has passed, at most three digits each, so no value exceeds 999.
unsigned ToNumber(std::string_view part) {
    return static_cast<unsigned>(ParseInt(part).value_or(0));
}

std::string_view FirstWord(std::string_view text) {
    // Without a space, find gives npos and the whole text is the word; a leading space gives an
    // empty word.
    return text.substr(0, text.find(' '));
}

} // namespace

void TIdSMTPEnhancedCode::SetStatusClass(unsigned value) {
    if (value != 2 && value != 4 && value != 5) throw EIdSMTPReplyInvalidClass("Invalid Reply Class.");
    statusClass_ = value;
}

void TIdSMTPEnhancedCode::SetAvailable(bool value) {
    // Only the change from off to on resets the numbers; setting true again keeps them.
    if (value && !available_) {
        statusClass_ = 2;
        Subject = 0;
        Details = 0;
    }
    available_ = value;
}

std::string TIdSMTPEnhancedCode::ReplyAsStr() const {
    if (!available_) return {};
    // Subject and Details are public and can hold larger numbers, so each is cut to three digits:
    // 1234 is written as "123".
    return std::to_string(statusClass_).substr(0, 1) + "." + std::to_string(Subject).substr(0, 3) + "." +
           std::to_string(Details).substr(0, 3);
}

// The class is one digit: a greeting that opens with a host address such as
// 52.10.1.2 is text, not a code.
bool TIdSMTPEnhancedCode::IsValidReplyCode(std::string_view text) {
    if (Trim(text).empty()) return true;
    // "5.7.1 Denied" passes with the parts 5, 7 and 1; "2.1" fails with two parts, and "3.1.0"
    // fails by its class.
    const std::vector<std::string_view> parts = SplitAt(FirstWord(text), '.');
    return parts.size() == 3 && (parts[0] == "2" || parts[0] == "4" || parts[0] == "5") &&
           IsCodeNumber(parts[1]) && IsCodeNumber(parts[2]);
}

void TIdSMTPEnhancedCode::SetReplyAsStr(std::string_view text) {
    if (!IsValidReplyCode(text)) throw EIdSMTPReplyInvalidReplyString("Invalid Reply String.");
    const std::string_view word = FirstWord(text);
    if (Trim(word).empty()) {
        available_ = false;
        return;
    }
    const std::vector<std::string_view> parts = SplitAt(word, '.');
    // This has to come before the numbers are stored: when the code was not available, it resets
    // them to 2.0.0 and would wipe out what had been set.
    SetAvailable(true);
    SetStatusClass(ToNumber(parts[0]));
    Subject = ToNumber(parts[1]);
    Details = ToNumber(parts[2]);
}

void TIdReplySMTP::SetFormattedReply(const StringList& lines) {
    Clear();
    if (lines.Empty()) return;
    // The first four characters hold the code and its separator: "250 OK" is trimmed to "250",
    // while "250-SIZE" gives "250-" and loses its dash below.
    std::string code(Trim(std::string_view(lines[0]).substr(0, 4)));
    if (code.size() == 4 && code[3] == '-') code.pop_back();
    SetCode(code);
    for (const std::string& line : lines) {
        std::string text = line.size() > 4 ? line.substr(4) : std::string();
        const std::string_view word = FirstWord(text);
        // The empty check is needed because IsValidReplyCode accepts an empty text. From
        // "250-2.1.0 Ok" the code 2.1.0 is taken and "Ok" stays as text; a code with nothing after
        // it leaves an empty line. When several lines carry a code, the last one is kept.
        if (!word.empty() && TIdSMTPEnhancedCode::IsValidReplyCode(word)) {
            EnhancedCode.SetReplyAsStr(word);
            text.erase(0, word.size() + 1);
        }
        Text.Add(std::move(text));
    }
}

StringList TIdReplySMTP::FormattedReply() const {
    // Without a positive code there is nothing to put in front, so the text lines go out as they
    // are.
    if (NumericCode() < 1) return Text;
    const std::string enhanced = EnhancedCode.Available() ? EnhancedCode.ReplyAsStr() + " " : "";
    StringList lines;
    if (Text.Empty()) {
        lines.Add(Code() + (EnhancedCode.Available() ? " " + EnhancedCode.ReplyAsStr() : ""));
        return lines;
    }
    // A dash marks every line but the last: two lines under 250 with 2.1.0 become "250-2.1.0
    // first" and "250 2.1.0 second".
    for (std::size_t i = 0; i < Text.Count(); ++i)
        lines.Add(Code() + (i + 1 < Text.Count() ? "-" : " ") + enhanced + Text[i]);
    return lines;
}

void TIdReplySMTP::Clear() {
    TIdReplyRFC::Clear();
    EnhancedCode = TIdSMTPEnhancedCode();
}

EIdSMTPReplyError TIdReplySMTP::ReplyError() const {
    return EIdSMTPReplyError(NumericCode(), TextAsString(), EnhancedCode);
}

void TIdReplySMTP::RaiseReplyError() const {
    throw ReplyError();
}

void TIdReplySMTP::Assign(const TIdReply& source) {
    TIdReplyRFC::Assign(source);
    const auto* smtp = dynamic_cast<const TIdReplySMTP*>(&source);
    // A source of another reply type has no enhanced code, so the old one is reset rather than
    // left beside the new text.
    EnhancedCode = smtp != nullptr ? smtp->EnhancedCode : TIdSMTPEnhancedCode();
}

} // namespace zora
