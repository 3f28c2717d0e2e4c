// libFuzzer target for the HTML-to-text conversion and its entity decoder:
// any text converts without an exception; valid UTF-8 stays valid; the text
// has lines ended by one CR, at most one empty line in a row and no line
// starting with two blanks; and decoding undoes the builders' escaping.
#include "core/html_conversion.h"
#include "core/unicode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The builders' escape step.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const std::string text = zora::HtmlToText(input);
        const std::string decoded = zora::DecodeHtmlEntities(input);
        if (zora::IsValidUtf8(input) && (!zora::IsValidUtf8(text) || !zora::IsValidUtf8(decoded)))
            std::abort();
        if (text.find('\n') != std::string::npos || text.find("\r\r\r") != std::string::npos ||
            text.find("\r  ") != std::string::npos || text.starts_with(' '))
            std::abort();
        if (zora::DecodeHtmlEntities(Escaped(input)) != input) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
