/*
 * Converts text between UTF-8, UTF-16 and Windows-1252 one code point at a time. NextUtf8 does the
 * decoding for the functions that read UTF-8, and AppendUtf8 the encoding for those that write it.
 * Bad input never stops a conversion: it becomes a replacement character or '?', and only
 * IsValidUtf8 reports it.
 */
#include "core/unicode.h"

#include "core/string_list.h"

#include <array>
#include <cstdint>

namespace zora {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 0x80..0x9F; unassigned bytes keep their C1 value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one code point at pos and advances pos; a malformed sequence yields
// U+FFFD and skips one byte.
char32_t NextUtf8(std::string_view s, std::size_t& pos, bool& valid) {
    // The caller must make sure that pos is inside s. The bytes E2 82 AC give 0x2, then 0x82, then
    // 0x20AC, and pos moves on by 3.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    valid = true;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length; it exposes overlong forms such as C0 80,
    // which would decode to 0.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        valid = false;
        return kReplacement;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (pos + static_cast<std::size_t>(len) > s.size()) {
        ++pos;
        valid = false;
        return kReplacement;
    }
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            valid = false;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        // Skipping one byte, not the whole sequence, lets decoding pick up again at the next byte
        // that starts a character.
        ++pos;
        valid = false;
        return kReplacement;
    }
    pos += static_cast<std::size_t>(len);
    return cp;
}

} // namespace

// Does not check cp: callers pass neither surrogates nor values above 0x10FFFF. U+00E9 becomes C3
// A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    bool valid = true;
    while (pos < utf8.size()) {
        const char32_t cp = NextUtf8(utf8, pos, valid);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its upper bits give D83D and its lower ten DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            // The low surrogate has been used up with the high one and must not be read again.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Half of a pair standing alone has no UTF-8 form.
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Passes the lines through a StringList, so the line ends of the result are those that Text()
// writes.
std::string WideTextToUtf8(std::u16string_view wide) {
    // CR and LF never occur inside a UTF-8 sequence, so the lines can be split after the conversion.
    return StringList(SplitLines(Utf16ToUtf8(wide))).Text();
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (const char ch : ansi) {
        // char may be signed; without the cast a byte such as E9 could turn negative and miss the
        // range test.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F) {
            AppendUtf8(out, kCp1252High[b - 0x80]);
        } else {
            // Outside 80 to 9F a Windows-1252 byte equals its code point.
            AppendUtf8(out, b);
        }
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    bool valid = true;
    while (pos < utf8.size()) {
        const char32_t cp = NextUtf8(utf8, pos, valid);
        if (!valid) {
            // One '?' for each byte skipped, so a broken sequence can leave several.
            out += '?';
        } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
        } else {
            char mapped = '?';
            // Searches the table backwards: U+20AC is found at 0 and becomes byte 80. A character
            // without a place in it stays '?'.
            for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
                if (kCp1252High[i] == cp) {
                    mapped = static_cast<char>(0x80 + i);
                    break;
                }
            }
            out += mapped;
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    bool valid = true;
    while (pos < bytes.size()) {
        NextUtf8(bytes, pos, valid);
        // The flag decides, not the returned character, because a correctly encoded U+FFFD is
        // valid text.
        if (!valid) return false;
    }
    return true;
}

} // namespace zora
