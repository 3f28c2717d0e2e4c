#include "compose/latin9_text.h"

#include "core/unicode.h"

#include <array>
#include <optional>
#include <utility>

namespace zora {

namespace {

// The eight places where Latin-9 differs from Latin-1: its letter, and the
// Latin-1 sign it replaces.
constexpr std::array<std::pair<char32_t, unsigned char>, 8> kLatin9Letters{{
    {0x20AC, 0xA4}, // euro sign
    {0x0160, 0xA6}, // S caron
    {0x0161, 0xA8}, // s caron
    {0x017D, 0xB4}, // Z caron
    {0x017E, 0xB8}, // z caron
    {0x0152, 0xBC}, // OE
    {0x0153, 0xBD}, // oe
    {0x0178, 0xBE}, // Y diaeresis
}};

std::optional<unsigned char> Latin9Byte(char32_t c) {
    for (const auto& [letter, byte] : kLatin9Letters) {
        if (c == letter) return byte;
        if (c == byte) return std::nullopt; // the Latin-1 sign Latin-9 gave up
    }
    if (c < 0x100) return static_cast<unsigned char>(c);
    return std::nullopt;
}

// Calls each(code point, whether it is one) for the text's characters.
template <class Each>
void ForEachCharacter(std::string_view utf8, Each each) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        each(c);
    }
}

} // namespace

bool TextFitsLatin9(std::string_view utf8) {
    bool fits = IsValidUtf8(utf8);
    ForEachCharacter(utf8, [&](char32_t c) { fits = fits && Latin9Byte(c).has_value(); });
    return fits;
}

std::string TextToLatin9(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    ForEachCharacter(utf8, [&](char32_t c) { out += static_cast<char>(Latin9Byte(c).value_or('?')); });
    return out;
}

} // namespace zora
