/*
 * Turns mailbox names into modified UTF-7 and back, with UTF-16 units as the middle form in both
 * directions. Encode checks the UTF-8, then copies direct characters and gathers each stretch of
 * the others into one Base64 run. Decode walks the text as a two-state machine, inside or outside
 * a run, and checks surrogate pairs once the units are complete. The two wrappers at the end turn
 * a failed conversion into the unchanged input.
 */
#include "maillib/imap4_utf7.h"

#include "core/unicode.h"

namespace zora {

namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

constexpr bool IsDirect(char32_t c) {
    return c >= 0x20 && c <= 0x7E && c != '&';
}

int AlphabetValue(char c) {
    const std::size_t at = Alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The text must contain "%d": without it find gives npos and replace throws std::out_of_range.
std::string CharCode(const char* text, unsigned code) {
    std::string out = text;
    out.replace(out.find("%d"), 2, std::to_string(code));
    return out;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The UTF-16 units of one shifted run, written in modified Base64.
void WriteRun(std::u16string_view units, std::string& out) {
    out += '&';
    // The low count bits of bits still wait to be written. U+00E9 gives the sextets 0 and 14 and
    // leaves 1001, which line up as 100100 (36), so the run reads "&AOk-".
    unsigned bits = 0;
    int count = 0;
    for (const char16_t unit : units) {
        bits = (bits << 16) | unit;
        count += 16;
        while (count >= 6) {
            count -= 6;
            out += Alphabet[(bits >> count) & 0x3F];
        }
        bits &= (1u << count) - 1;
    }
    if (count > 0) out += Alphabet[(bits << (6 - count)) & 0x3F];
    out += '-';
}

} // namespace

std::string TIdMUTF7::Encode(std::string_view name) {
    if (!IsValidUtf8(name)) throw EmUTF7Error("The mailbox name is not valid UTF-8.");
    const std::u16string units = Utf8ToUtf16(name);
    std::string out;
    std::size_t at = 0;
    while (at < units.size()) {
        const char16_t unit = units[at];
        if (IsDirect(unit)) {
            out += static_cast<char>(unit);
            ++at;
        } else if (unit == u'&') {
            out += "&-";
            ++at;
        } else {
            // The run also stops at "&", which has its own spelling: U+00E9 followed by "&"
            // becomes "&AOk-&-".
            std::size_t end = at;
            while (end < units.size() && !IsDirect(units[end]) && units[end] != u'&')
                ++end;
            WriteRun(std::u16string_view(units).substr(at, end - at), out);
            at = end;
        }
    }
    return out;
}

std::string TIdMUTF7::Decode(std::string_view text) {
    std::u16string units;
    bool inRun = false;
    bool justOpened = false;
    unsigned bits = 0;
    int count = 0;
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (!inRun) {
            if (ch == '&') {
                inRun = true;
                justOpened = true;
                bits = 0;
                count = 0;
            } else if (IsDirect(code)) {
                units += static_cast<char16_t>(code);
            } else {
                throw EmUTF7Decode(CharCode("Illegal char #%d in UTF7 sequence.", code));
            }
            continue;
        }
        if (ch == '-') {
            if (justOpened) {
                units += u'&';
            } else if (count >= 6) {
                // Whole units leave 0, 2 or 4 padding bits, so six or more mean a surplus letter,
                // as in "&A-". The padding must also be zero: "&AOk-" passes, "&AOl-" leaves 01
                // and is refused.
                throw EmUTF7Decode("Illegal bit shifting in MUTF7 string");
            } else if ((bits & ((1u << count) - 1)) != 0) {
                throw EmUTF7Decode("Illegal bit boundaries in UTF7 sequence.");
            }
            inRun = false;
            continue;
        }
        justOpened = false;
        const int value = AlphabetValue(ch);
        if (value < 0) throw EmUTF7Decode(CharCode("Illegal char #%d in UTF7 sequence.", code));
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 16) {
            count -= 16;
            const auto unit = static_cast<char16_t>((bits >> count) & 0xFFFF);
            // Dropping the bits of the finished unit keeps the accumulator small, so the next
            // shift by six cannot overflow it.
            bits &= (1u << count) - 1;
            // A character that could have gone as itself must not be shifted:
            // two spellings of one name would name two mailboxes.
            if (IsDirect(unit) || unit == u'&')
                throw EmUTF7Decode(CharCode("US-ASCII char #%d in UTF7 sequence.", unit));
            units += unit;
        }
    }
    if (inRun) throw EmUTF7Decode("Missing unescape in UTF7 sequence.");
    // A high surrogate must be followed directly by a low one, and the pair is skipped together. A
    // lone half, also one at the very end, is refused before the conversion to UTF-8.
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            ++i;
        } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
            throw EmUTF7Decode("Illegal surrogate in UTF7 sequence.");
        }
    }
    return Utf16ToUtf8(units);
}

std::string EncodeMailboxName(std::string_view name) {
    try {
        return TIdMUTF7::Encode(name);
    } catch (const std::exception&) {
        return std::string(name);
    }
}

std::string DecodeMailboxName(std::string_view text) {
    try {
        return TIdMUTF7::Decode(text);
    } catch (const std::exception&) {
        return std::string(text);
    }
}

} // namespace zora
