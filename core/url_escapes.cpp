/*
 * Two independent byte-by-byte walks over a text: one turns "%xx" escapes back into raw bytes, the
 * other writes a local path as a file URL. Neither looks at character boundaries, so a multi-byte
 * UTF-8 sequence is decoded or escaped one byte at a time.
 */
#include "core/url_escapes.h"

#include <cctype>

namespace zora {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool HasScheme(std::string_view text) {
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

} // namespace

std::string DecodeUrlEscapes(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        // Both digits must lie inside the text: "%41" gives "A", "%4" stays as it is.
        if (url[i] == '%' && i + 2 < url.size()) {
            const int high = HexValue(url[i + 1]), low = HexValue(url[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += url[i];
    }
    return out;
}

bool DecodeUrlEscapesInto(std::string_view url, std::string& out) {
    if (url.empty()) return false;
    out = DecodeUrlEscapes(url);
    return true;
}

std::string CanonicalizeUrl(std::string_view url) {
    if (HasScheme(url)) return std::string(url);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = url.starts_with("/") || url.starts_with("\\") ? "file://" : "file:///";
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += '/';
        } else if (b <= 0x20 || b >= 0x7F || c == '"' || c == '<' || c == '>') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace zora
