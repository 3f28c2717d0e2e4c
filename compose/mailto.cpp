#include "compose/mailto.h"

#include "core/ascii.h"

#include <array>

namespace zora {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%xx" escapes decoded; a "%" without two hexadecimal digits stays.
std::string DecodeEscapes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

void ParseMailtoArgument(std::string_view arg, TMailHead& head) {
    const std::string lower = AsciiLowerCase(arg);
    constexpr std::array<std::string_view, 4> prefixes{"mailto: ", "mailto:", "mailto : ", "mailto :"};
    std::size_t start = std::string_view::npos;
    for (std::string_view prefix : prefixes)
        if (lower.starts_with(prefix)) {
            start = prefix.size();
            break;
        }
    if (start == std::string_view::npos) return;
    const std::string_view rest = arg.substr(start);
    std::size_t end = rest.find('?');
    if (end == std::string_view::npos) end = rest.find('&');
    head.Address = DecodeEscapes(rest.substr(0, end));
    if (end == std::string_view::npos) return;
    std::string_view fields = rest.substr(end + 1);
    while (!fields.empty()) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = AsciiLowerCase(field.substr(0, eq));
        if (key == "subject")
            head.Subject = DecodeEscapes(field.substr(eq + 1));
        else if (key == "body")
            head.Body = DecodeEscapes(field.substr(eq + 1));
    }
}

} // namespace zora
