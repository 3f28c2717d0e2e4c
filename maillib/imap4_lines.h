#pragma once
// The IMAP4 wire below the replies: reading one response line with the
// literals it announces ("{n}" at the end of a line, then n bytes), and
// writing strings as quoted strings or literals.

#include "maillib/line_io.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// Where the bytes of a literal go, asked with the line up to its "{n}":
// a string they are appended to, or nullptr to fold them into the line as a
// quoted string (where the item parsers read them like any other string).
using ImapLiteralTarget = std::function<std::string*(std::string_view lineSoFar, std::int64_t size)>;

// One response line: physical lines joined with their literals. Every byte
// counts against budget, which it lowers; a reply that would pass it raises
// EIdMaxCapturedBytesExceeded before the bytes are read. A connection that
// closes part way raises EIdConnClosedGracefully.
std::string ReadImapLine(TIdIOHandler& io, std::int64_t& budget, const ImapLiteralTarget& target = {});

// The size a physical line announces when it ends with a literal's "{n}".
std::int64_t AnnouncedLiteral(std::string_view line);

// A command as the pieces that go out: text, and literals that go only once
// the server has asked for them with a continuation request.
class ImapCommand {
public:
    struct Piece {
        std::string text;
        bool literal = false;
    };

    explicit ImapCommand(std::string_view words) { pieces_.push_back({std::string(words)}); }
    // A blank and text as it is (atoms, numbers, lists the client built).
    ImapCommand& Atom(std::string_view text);
    // A blank and text as a quoted string, or as a literal when it holds a
    // byte a quoted string cannot (CR, LF, NUL, 8-bit).
    ImapCommand& String(std::string_view text);
    // A blank and text as a literal.
    ImapCommand& Literal(std::string_view bytes);

    const std::vector<Piece>& Pieces() const { return pieces_; }

private:
    std::vector<Piece> pieces_;
};

} // namespace zora
