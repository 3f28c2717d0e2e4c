/*
 * Changes case and compares texts byte by byte through the ASCII helpers, without regard to the
 * locale.
 */
#include "core/ascii.h"

#include <algorithm>

namespace zora {

std::string AsciiLowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
    return out;
}

std::string AsciiUpperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

bool AsciiEqualIgnoreCase(std::string_view a, std::string_view b) {
    // Texts compared so are mostly written alike: the plain comparison settles them.
    return a.size() == b.size() && (a == b || AsciiCompareIgnoreCase(a, b) == 0);
}

// Orders by the first differing byte after lower-casing, then by length: "AB" equals "ab", and
// "ab" comes before "ABC". Bytes are compared as unsigned, so those of 0x80 and above sort after
// ASCII on every platform.
int AsciiCompareIgnoreCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// An empty prefix matches any text, and a prefix longer than the text fails on the size test.
bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiEqualIgnoreCase(text.substr(0, prefix.size()), prefix);
}

} // namespace zora
