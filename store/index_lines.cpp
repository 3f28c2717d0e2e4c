#include "store/index_lines.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/keyed_scrambler.h"
#include "core/text_helpers.h"
#include "store/store_errors.h"

#include <charconv>
#include <limits>

namespace zora {

std::string EncodeStoreLine(std::string_view text) {
    std::string line(text);
    BlankControlChars(line);
    return EncodeKeyed(LoginPassword, line);
}

std::string DecodeStoreLine(std::string_view text) {
    return DecodeKeyed(LoginPassword, text);
}

void DecodeStoreLineInto(std::string_view text, std::string& out) {
    DecodeKeyedInto(LoginPassword, text, out);
}

bool TryParseStoreNumber(std::string_view encoded, std::int64_t& value) {
    if (LoginPassword.empty()) return TryParseIndexNumber(encoded, value);
    thread_local std::string plain;
    DecodeStoreLineInto(encoded, plain);
    return TryParseIndexNumber(plain, value);
}

std::string FormatIndexNumber(std::int64_t value) {
    return std::to_string(value);
}

bool TryParseIndexNumber(std::string_view text, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::int64_t ParseIndexNumber(std::string_view text, const char* what) {
    std::int64_t value = 0;
    if (!TryParseIndexNumber(text, value))
        throw StoreError("'" + std::string(text) + "' is not a valid number for " + what);
    return value;
}

std::int32_t ParseIndexNumber32(std::string_view text, const char* what) {
    const std::int64_t value = ParseIndexNumber(text, what);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw StoreError("'" + std::string(text) + "' is out of range for " + what);
    return static_cast<std::int32_t>(value);
}

double ParseIndexDate(std::string_view text) {
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !InCalendar(value))
        throw StoreError("'" + std::string(text) + "' is not a valid date");
    return value;
}

double RoundToIndexDate(double date) {
    return InCalendar(date) ? ParseIndexDate(FormatDayCount(date)) : date;
}

} // namespace zora
