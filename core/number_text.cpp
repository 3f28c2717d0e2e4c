/*
 * Checks the form of the whole text first and only then lets std::from_chars convert it, so forms
 * that from_chars alone would accept, such as "12abc" or "1e5", give no value.
 */
#include "core/number_text.h"

#include <charconv>

namespace zora {

namespace {

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string_view WithoutSign(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    return text;
}

} // namespace

std::optional<int> ParseInt(std::string_view text) {
    // Refuses an empty text, a lone sign and "+-5", so text[0] exists below.
    if (!AllDigits(WithoutSign(text))) return std::nullopt;
    if (text[0] == '+') text.remove_prefix(1); // from_chars takes no "+"
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside int, such as "2147483648", ends here through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
    const std::string_view body = WithoutSign(text);
    const auto dot = body.find('.');
    // Without a dot, substr takes the whole body. Digits are needed on both sides of a dot: ".5"
    // and "5." are refused.
    if (!AllDigits(body.substr(0, dot))) return std::nullopt;
    if (dot != std::string_view::npos && !AllDigits(body.substr(dot + 1))) return std::nullopt;
    if (text[0] == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace zora
