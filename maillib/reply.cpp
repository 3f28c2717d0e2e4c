/*
 * Keeps a reply's code and text lines, and parses and renders the three-digit form. Codes set from
 * outside go through SetCode, which asks the virtual CheckIfCodeIsValid and then empties the reply
 * through the virtual Clear, so derived rules and fields take part. Text therefore has to be
 * filled in after the code.
 */
#include "maillib/reply.h"

#include "maillib/line_io.h"
#include "maillib/mail_text.h"

#include <charconv>

namespace zora {

void TIdReply::SetCode(const std::string& code) {
    if (code == code_) return;
    // The check comes before Clear, so a refused code leaves the reply as it was. Setting the code
    // it already has returns earlier and keeps the text.
    if (!CheckIfCodeIsValid(code)) throw EIdException("Reply Code is not valid: " + code);
    Clear();
    code_ = code;
}

int TIdReply::NumericCode() const {
    int value = 0;
    const char* end = code_.data() + code_.size();
    const auto [ptr, ec] = std::from_chars(code_.data(), end, value);
    // The whole code must be digits: "250" gives 250, while "25x" and "+OK" give 0.
    return ec == std::errc() && ptr == end ? value : 0;
}

void TIdReply::Clear() {
    Text.Clear();
    code_.clear();
}

void TIdReply::RaiseReplyError() const {
    throw EIdReplyError(TextAsString());
}

void TIdReply::SetReply(int code, std::string_view text) {
    // Code first: a changed code clears Text.
    SetNumericCode(code);
    Text.SetText(text);
}

void TIdReply::SetReply(const std::string& code, std::string_view text) {
    SetCode(code);
    Text.SetText(text);
}

void TIdReply::Assign(const TIdReply& source) {
    code_ = source.code_;
    Text = source.Text;
}

std::string TIdReply::DisplayName() const {
    return code_ + " " + (Text.Empty() ? std::string() : Text[0]);
}

std::string TIdReply::TextAsString() const {
    std::string out;
    for (std::size_t i = 0; i < Text.Count(); ++i) {
        if (i > 0) out += "\r\n";
        out += Text[i];
    }
    return out;
}

bool TIdReplyRFC::CheckIfCodeIsValid(const std::string& code) const {
    const std::string trimmed(Trim(code));
    if (trimmed.empty()) return true;
    int value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 100 && value <= 999;
}

bool TIdReplyRFC::IsEndMarker(const std::string& line) const {
    // "250-SIZE" has more to follow; "250 OK" and a bare "250" end the reply.
    return line.size() < 4 || line[3] == ' ';
}

StringList TIdReplyRFC::FormattedReply() const {
    StringList lines;
    if (NumericCode() <= 0) return Text;
    if (Text.Empty()) {
        lines.Add(Code());
        return lines;
    }
    for (std::size_t i = 0; i < Text.Count(); ++i)
        lines.Add(Code() + (i + 1 < Text.Count() ? "-" : " ") + Text[i]);
    return lines;
}

void TIdReplyRFC::SetFormattedReply(const StringList& lines) {
    Clear();
    if (lines.Empty()) return;
    // Only the first line's code counts. One that is not a number from 100 to 999 throws, with the
    // reply already cleared; a blank one is accepted.
    SetCode(std::string(Trim(std::string_view(lines[0]).substr(0, 3))));
    for (const std::string& line : lines)
        Text.Add(line.size() > 4 ? line.substr(4) : std::string());
}

void TIdReplyRFC::RaiseReplyError() const {
    throw EIdReplyRFCError(NumericCode(), TextAsString());
}

} // namespace zora
