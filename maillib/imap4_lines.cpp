/*
 * Reads IMAP4 response lines together with their literals, and builds commands as text and literal
 * pieces. ReadImapLine takes a physical line, lets AnnouncedLiteral tell whether bytes follow,
 * puts those into the caller's string or quoted into the line, and goes on until a physical line
 * announces nothing. The caller's budget is charged for a literal before its bytes are read, and
 * what is left carries over to the next call.
 */
#include "maillib/imap4_lines.h"

#include <algorithm>
#include <charconv>

namespace zora {

namespace {

// Literals are read in pieces, each with a time-out of its own, so that a
// large message on a slow line does not run out of one.
constexpr std::int64_t LiteralPiece = 64 * 1024;

void Charge(std::int64_t& budget, std::int64_t bytes) {
    if (bytes > budget) throw EIdMaxCapturedBytesExceeded("Maximum size of captured data exceeded");
    budget -= bytes;
}

void AppendQuoted(std::string& line, std::string_view bytes) {
    line += '"';
    for (const char c : bytes) {
        if (c == '"' || c == '\\') line += '\\';
        line += c;
    }
    line += '"';
}

} // namespace

// "FETCH {12}" and "{12+}" give 12. No announcement, an empty or signed number, or one too large
// for 64 bits gives -1, as 0 is a valid size.
std::int64_t AnnouncedLiteral(std::string_view line) {
    if (line.size() < 3 || line.back() != '}') return -1;
    const std::size_t open = line.rfind('{');
    if (open == std::string_view::npos) return -1;
    std::string_view digits = line.substr(open + 1, line.size() - open - 2);
    if (!digits.empty() && digits.back() == '+') digits.remove_suffix(1);
    std::int64_t size = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || digits[0] == '-')
        return -1;
    return size;
}

std::string ReadImapLine(TIdIOHandler& io, std::int64_t& budget, const ImapLiteralTarget& target) {
    std::string line;
    std::string piece;
    for (;;) {
        if (!io.ReadLnWhole(piece, budget))
            throw EIdMaxCapturedBytesExceeded("Maximum size of captured data exceeded");
        Charge(budget, static_cast<std::int64_t>(piece.size()) + 2);
        line += piece;
        const std::int64_t size = AnnouncedLiteral(piece);
        if (size < 0) return line;
        Charge(budget, size);
        // Asked before the erase below, so the target sees the line with "{n}" still at its end.
        std::string* into = target ? target(line, size) : nullptr;
        // The announcement goes: the literal's bytes, or a quoted string of
        // them, stand where it stood.
        line.erase(line.rfind('{'));
        std::string folded;
        std::string& bytes = into != nullptr ? *into : folded;
        const std::size_t start = bytes.size();
        // Reserves 64 KiB at most, so a huge announced size takes memory only as its bytes arrive.
        bytes.reserve(start + static_cast<std::size_t>(std::min(size, LiteralPiece)));
        try {
            for (std::int64_t left = size; left > 0; left -= LiteralPiece)
                io.ReadBytes(bytes, static_cast<int>(std::min(left, LiteralPiece)), true);
        } catch (const EIdConnClosedGracefully&) {
            throw EIdConnClosedGracefully(
                "The connection closed in the middle of a literal of the server's reply.");
        }
        // With a target, an empty quoted string keeps the literal's place, so the items after it
        // do not shift.
        AppendQuoted(line, into != nullptr ? std::string_view() : std::string_view(bytes).substr(start));
    }
}

ImapCommand& ImapCommand::Atom(std::string_view text) {
    pieces_.back().text += ' ';
    pieces_.back().text += text;
    return *this;
}

ImapCommand& ImapCommand::String(std::string_view text) {
    const bool quotable = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0 || byte == '\r' || byte == '\n' || byte >= 0x80;
    });
    if (!quotable) return Literal(text);
    std::string quoted;
    AppendQuoted(quoted, text);
    return Atom(quoted);
}

ImapCommand& ImapCommand::Literal(std::string_view bytes) {
    Atom("{" + std::to_string(bytes.size()) + "}");
    pieces_.push_back({std::string(bytes), true});
    // An empty text piece, so that a following Atom does not append to the literal's bytes.
    pieces_.push_back({});
    return *this;
}

} // namespace zora
