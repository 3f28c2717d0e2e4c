#include "core/latin9.h"

#include "core/unicode.h"

#include <array>
#include <optional>
#include <utility>

namespace zora {

namespace {

// The eight places where Latin-9 differs from Latin-1.
constexpr std::array<std::pair<char16_t, unsigned char>, 8> kLatin9Letters = {{
    {0x20AC, 0xA4}, // euro sign
    {0x0160, 0xA6}, // S caron
    {0x0161, 0xA8}, // s caron
    {0x017D, 0xB4}, // Z caron
    {0x017E, 0xB8}, // z caron
    {0x0152, 0xBC}, // OE
    {0x0153, 0xBD}, // oe
    {0x0178, 0xBE}, // Y diaeresis
}};

// The Latin-9 byte of a UTF-16 unit; nothing for a character Latin-9 lacks
// (also each half of a surrogate pair).
std::optional<char> Latin9Byte(char16_t c) {
    for (const auto& [letter, byte] : kLatin9Letters) {
        if (c == letter) return static_cast<char>(byte);
        if (c == byte) return std::nullopt; // the Latin-1 sign Latin-9 gave up
    }
    if (c < 0x100) return static_cast<char>(c);
    return std::nullopt;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

} // namespace

std::optional<std::string> Utf8ToLatin9(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) return std::nullopt;
    std::string out;
    out.reserve(utf8.size());
    for (const char16_t c : Utf8ToUtf16(utf8)) {
        const std::optional<char> byte = Latin9Byte(c);
        if (!byte) return std::nullopt;
        out += *byte;
    }
    return out;
}

std::string Utf8ToLatin9Replacing(std::string_view utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        out += Latin9Byte(wide[i]).value_or('?');
        if (IsHighSurrogate(wide[i]) && i + 1 < wide.size()) ++i; // one character, one "?"
    }
    return out;
}

} // namespace zora
