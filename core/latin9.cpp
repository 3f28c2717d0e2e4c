#include "core/latin9.h"

#include "core/unicode.h"

#include <array>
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

bool IsReplacedLatin1Sign(char16_t c) {
    for (const auto& [letter, byte] : kLatin9Letters)
        if (c == byte) return true;
    return false;
}

} // namespace

std::optional<std::string> Utf8ToLatin9(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) return std::nullopt;
    std::string out;
    out.reserve(utf8.size());
    for (const char16_t c : Utf8ToUtf16(utf8)) {
        if (c < 0x100 && !IsReplacedLatin1Sign(c)) {
            out += static_cast<char>(c);
            continue;
        }
        bool found = false;
        for (const auto& [letter, byte] : kLatin9Letters) {
            if (c != letter) continue;
            out += static_cast<char>(byte);
            found = true;
        }
        if (!found) return std::nullopt;
    }
    return out;
}

} // namespace zora
