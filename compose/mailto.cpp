/*
 * Splits the argument from left to right and writes straight into the caller's mail head. Once a
 * prefix matches, the address is set, even to empty, while subject and body keep their old values
 * unless their field occurs.
 */
#include "compose/mailto.h"

#include "core/ascii.h"
#include "core/url_escapes.h"

#include <array>

namespace zora {

void ParseMailtoArgument(std::string_view arg, TMailHead& head) {
    const std::string lower = AsciiLowerCase(arg);
    // The forms with a blank after the colon come first; the shorter ones would match too and
    // leave that blank in the address.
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
    head.Address = DecodeUrlEscapes(rest.substr(0, end));
    if (end == std::string_view::npos) return;
    std::string_view fields = rest.substr(end + 1);
    while (!fields.empty()) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
        // Only the first "=" splits, so later ones stay in the value; a repeated field overwrites
        // the earlier one.
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = AsciiLowerCase(field.substr(0, eq));
        if (key == "subject")
            head.Subject = DecodeUrlEscapes(field.substr(eq + 1));
        else if (key == "body")
            head.Body = DecodeUrlEscapes(field.substr(eq + 1));
    }
}

} // namespace zora
