#include "store/raw_word_screen.h"

#include "maillib/message_decoders.h"
#include "store/message_display.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zora {

namespace {

// Neither the dotted capital I nor the Kelvin sign, which lower to "i" and
// "k", is in any of these charsets (their UTF-8 forms are looked for apart).
constexpr std::array<std::string_view, 18> kCharsets = {
    "us-ascii",   "ascii",        "utf-8",        "iso-8859-1",   "iso-8859-2",   "iso-8859-4",
    "iso-8859-5", "iso-8859-7",   "iso-8859-10",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",
    "koi8-r",     "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1257"};
constexpr std::array<std::string_view, 3> kTransfers = {"7bit", "8bit", "binary"};
constexpr std::array<std::string_view, 1> kDispositions = {"attachment"};
// The UTF-8 forms of the characters that lower to ASCII letters.
constexpr std::array<std::string_view, 2> kLowerToAscii = {"\xC4\xB0", "\xE2\x84\xAA"};

bool Contains(std::string_view text, std::string_view part) {
    return memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == ':' || c == '-';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Every place the name stands is followed by blanks, the separator, blanks,
// for a charset an optional quote, and one of the allowed values ended by
// something no name holds. Anything else (a value on the next line, an
// encoded parameter, a value quoted oddly) may read otherwise: it fails.
bool EveryValueAllowed(std::string_view text, std::string_view name, char separator,
                       std::span<const std::string_view> allowed) {
    const bool charset = separator == '=';
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        std::size_t p = at + name.size();
        while (p < text.size() && IsBlank(text[p]))
            ++p;
        if (p >= text.size() || text[p] != separator) return false;
        ++p;
        while (p < text.size() && IsBlank(text[p]))
            ++p;
        if (charset && p < text.size() && (text[p] == '"' || text[p] == '\'')) ++p;
        const std::size_t start = p;
        while (p < text.size() && IsNameChar(text[p]))
            ++p;
        if (std::find(allowed.begin(), allowed.end(), text.substr(start, p - start)) == allowed.end())
            return false;
        if (charset && p < text.size() &&
            std::string_view("\"'; \t\r\n>/").find(text[p]) == std::string_view::npos)
            return false;
    }
    return true;
}

// A line beginning with "begin " may open a uuencoded or XXE section.
bool MayOpenSection(std::string_view text) {
    constexpr std::string_view begin = "begin ";
    for (std::size_t at = text.find(begin); at != std::string_view::npos; at = text.find(begin, at + 1))
        if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r' || text[at - 1] == '.') return true;
    return false;
}

void LowerAscii(std::string_view text, std::string& out) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
}

// The ASCII runs of a lowered word that the text read can only hold where
// the stored text holds them: not broken by a line end, and not standing
// in the HTML wrapping, whose ends are "<" and ">".
std::vector<std::string> PiecesOf(std::string_view word) {
    std::vector<std::string> pieces;
    if (word.find_first_of("\r\n") != std::string_view::npos) return pieces;
    const auto isBreak = [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '<' || c == '>'; };
    for (std::size_t at = 0; at < word.size();) {
        std::size_t end = at;
        while (end < word.size() && !isBreak(word[end]))
            ++end;
        const std::string_view piece = word.substr(at, end - at);
        if (!piece.empty() && !Contains(DisplayUtf8Head, piece) && !Contains(DisplayUtf8Tail, piece))
            pieces.emplace_back(piece);
        at = end + 1;
    }
    return pieces;
}

} // namespace

bool ReachesReaderAsStored(std::string_view lowered) {
    // Beyond this a line or a header may lose its end in the reader.
    if (lowered.size() >= kMaxMessageLineBytes) return false;
    for (const std::string_view form : kLowerToAscii)
        if (Contains(lowered, form)) return false;
    return !Contains(lowered, "binhex") && !MayOpenSection(lowered) &&
           EveryValueAllowed(lowered, "content-transfer-encoding", ':', kTransfers) &&
           EveryValueAllowed(lowered, "content-disposition", ':', kDispositions) &&
           EveryValueAllowed(lowered, "charset", '=', kCharsets);
}

std::span<const std::string_view> ScreenedCharsets() {
    return kCharsets;
}

RawWordScreen::RawWordScreen(const std::vector<std::string>& words) {
    pieces_.reserve(words.size());
    for (const std::string& w : words)
        pieces_.push_back(PiecesOf(w));
}

bool RawWordScreen::RulesOut(std::string_view stored, std::span<const std::size_t> wanted,
                             std::string& scratch) const {
    const auto missing = [&](std::size_t k) {
        return std::any_of(pieces_[k].begin(), pieces_[k].end(),
                           [&](const std::string& piece) { return !Contains(scratch, piece); });
    };
    if (std::none_of(wanted.begin(), wanted.end(), [&](std::size_t k) { return !pieces_[k].empty(); }))
        return false;
    LowerAscii(stored, scratch);
    return std::any_of(wanted.begin(), wanted.end(), missing) && ReachesReaderAsStored(scratch);
}

} // namespace zora
