#include "store/encoded_names.h"

#include "core/ascii.h"
#include "core/charset_decoding.h"
#include "core/unicode.h"
#include "maillib/coders/base64.h"
#include "maillib/coders/quoted_printable.h"

#include <algorithm>

namespace zora {

namespace {

// The decoder for the letter of an encoded word: 'q' or 'b'.
std::string DecodeWordText(char letter, std::string_view text) {
    const std::string bytes = Utf8ToAnsi(text);
    if (letter == 'q') return TIdDecoderQuotedPrintable().DecodeString(bytes);
    return TIdDecoderMIME().DecodeString(bytes);
}

void Blank(std::string& text, char c) {
    std::replace(text.begin(), text.end(), c, ' ');
}

// The word's text before the end marker and the text after it. Without an
// end marker the word is empty and the rest loses its first character.
std::pair<std::string, std::string> SplitAtEnd(std::string_view rest, std::string_view end) {
    const std::size_t at = rest.find(end);
    if (at == std::string_view::npos)
        return {std::string(), std::string(rest.substr(std::min<std::size_t>(1, rest.size())))};
    return {std::string(rest.substr(0, at)), std::string(rest.substr(at + end.size()))};
}

// Hands every encoded word of the text to decode, charset by charset of the
// table, Q words before B words, as long as the text holds the start "=" +
// mark: decode gets the marker's position and length, the charset and the
// letter, and rewrites the text. The marker is "=" mark charset mark letter
// mark, found in any case.
template <class Decode>
void DecodeMarkedWords(std::string& w, char mark, Decode decode) {
    const std::string start = std::string("=") + mark;
    for (const std::string_view charset : CharsetNames()) {
        if (w.find(start) == std::string::npos) break;
        for (const char letter : {'q', 'b'}) {
            const std::string marker = start + std::string(charset) + mark + letter + mark;
            for (std::size_t p = AsciiLowerCase(w).find(marker); p != std::string::npos;
                 p = AsciiLowerCase(w).find(marker)) {
                decode(p, marker.size(), charset, letter);
            }
        }
    }
}

} // namespace

// The working text is UTF-8, the program's form of Unicode text; markers are ASCII, so the positions found in
// the lower-cased copy are the positions in the text. Every decoding removes a marker and puts back no more
// characters than its word held, so the loops end.
std::string DecodeEncodedWords(std::string_view value, bool& found, bool keepUnderscores) {
    std::string w = AnsiToUtf8(value);
    found = false;
    DecodeMarkedWords(w, '?', [&](std::size_t p, std::size_t length, std::string_view charset, char letter) {
        const auto [word, after] = SplitAtEnd(std::string_view(w).substr(p + length), "?=");
        std::string converted = DecodeCharset(DecodeWordText(letter, word), charset);
        if (letter == 'q') Blank(converted, '_');
        w = w.substr(0, p) + converted + after;
        found = true;
    });
    // A subject whose blanks a mailer turned into "_"; an underscore that a
    // decoded word holds was written so and stays.
    if (!keepUnderscores && !found && w.find(' ') == std::string::npos) Blank(w, '_');
    return w;
}

std::string DecodeHeaderToUtf8(std::string_view value, std::string_view charset) {
    bool found = false;
    std::string result = DecodeEncodedWords(value, found, false);
    if (!found && !value.empty() && IsValidUtf8(value) && IsUnicodeCharset(charset))
        return std::string(value);
    return result;
}

std::string SenderText(std::string_view name, std::string_view address) {
    if (name.empty()) return std::string(address);
    return "\"" + std::string(name) + "\" <" + std::string(address) + ">";
}

std::string DecodeEncodedFileName(std::string_view name) {
    std::string w = AnsiToUtf8(name);
    DecodeMarkedWords(w, '_', [&](std::size_t p, std::size_t length, std::string_view charset, char letter) {
        std::string rest = w.substr(p + length);
        // A blank right after the end marker goes, unless it ends the name.
        const std::size_t end = rest.find("_=");
        if (end != std::string::npos && end + 3 < rest.size() && rest[end + 2] == ' ') rest.erase(end + 2, 1);
        const auto [word, after] = SplitAtEnd(rest, "_=");
        // The rest of the name is read in the word's charset as well.
        w = w.substr(0, p) + DecodeCharset(DecodeWordText(letter, word) + Utf8ToAnsi(after), charset);
    });
    Blank(w, '_');
    return w;
}

} // namespace zora
