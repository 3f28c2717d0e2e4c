/*
 * Converts between text files and lists of UTF-8 lines. Reading brings every encoding to UTF-16
 * first, so that one splitter handles all of them, and turns each finished line into UTF-8.
 * Writing goes the other way and produces only UTF-16 LE with its mark.
 */
#include "core/text_file.h"

#include "core/file_helpers.h"
#include "core/unicode.h"

namespace zora {

namespace {

std::u16string Utf16FromBytes(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // Testing i + 1 against the size keeps the pair in range and also copes with empty input. The
    // bytes 41 00 give U+0041 in little-endian order, 00 41 in big-endian order.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return out; // an odd trailing byte is not a character and is dropped
}

// A line ends at CR, LF or U+2028; CR LF, and a U+2028 right after CR or LF,
// end one line. A NUL ends the text.
std::vector<std::string> SplitUnicodeLines(std::u16string_view text) {
    // Without a NUL, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find(u'\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n' && c != u'\u2028') continue;
        lines.push_back(Utf16ToUtf8(text.substr(start, i - start)));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        // After CR LF the index already stands on the LF, so CR LF U+2028 is one line end. Two
        // U+2028 in a row are two ends with an empty line between them.
        if (c != u'\u2028' && i + 1 < n && text[i + 1] == u'\u2028') ++i;
        start = i + 1;
    }
    if (start < n) lines.push_back(Utf16ToUtf8(text.substr(start)));
    return lines;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

DecodedText DecodeTextFileBytes(std::string_view bytes) {
    DecodedText out;
    std::u16string text;
    // The mark is cut off before decoding, or it would become a character of the first line.
    if (StartsWith(bytes, "\xFF\xFE")) {
        out.encoding = TextEncoding::Utf16Le;
        text = Utf16FromBytes(bytes.substr(2), false);
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        out.encoding = TextEncoding::Utf16Be;
        text = Utf16FromBytes(bytes.substr(2), true);
    } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        out.encoding = TextEncoding::Utf8;
        text = Utf8ToUtf16(bytes.substr(3));
    } else {
        text = Utf8ToUtf16(AnsiToUtf8(bytes));
    }
    out.lines = SplitUnicodeLines(text);
    return out;
}

DecodedText LoadTextFile(const std::string& path) {
    return DecodeTextFileBytes(ReadFileToString(path));
}

std::string Utf16LeTextBytes(const std::vector<std::string>& lines) {
    std::string bytes = "\xFF\xFE";
    for (const auto& line : lines) {
        // The low byte goes first: U+20AC is written as AC 20. A line that itself contains a break
        // would come back as several lines when loaded.
        for (const char16_t c : Utf8ToUtf16(line) + u"\r\n") {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    }
    return bytes;
}

void SaveUtf16LeTextFile(const std::string& path, const std::vector<std::string>& lines) {
    SafeSave(path, Utf16LeTextBytes(lines));
}

} // namespace zora
