#include "store/index_lines.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/keyed_scrambler.h"
#include "core/text_helpers.h"
#include "store/store_errors.h"

#include <algorithm>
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

void DecodeStoreLineInPlace(char* text, std::size_t size) {
    DecodeKeyedInPlace(LoginPassword, text, size);
}

namespace {

// Parses the decoded line. Number and date lines are short: decoded on the
// stack, a longer one in a string.
template <typename Value>
bool ParseDecoded(std::string_view encoded, Value& value, bool (*parse)(std::string_view, Value&)) {
    if (LoginPassword.empty()) return parse(encoded, value);
    char shortText[32];
    if (encoded.size() > sizeof shortText) return parse(DecodeStoreLine(encoded), value);
    std::copy(encoded.begin(), encoded.end(), shortText);
    DecodeStoreLineInPlace(shortText, encoded.size());
    return parse({shortText, encoded.size()}, value);
}

} // namespace

bool TryParseStoreNumber(std::string_view encoded, std::int64_t& value) {
    return ParseDecoded(encoded, value, TryParseIndexNumber);
}

bool TryParseStoreDate(std::string_view encoded, double& date) {
    return ParseDecoded(encoded, date, TryParseIndexDate);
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

bool TryParseIndexDate(std::string_view text, double& date) {
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), date, std::chars_format::general);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && InCalendar(date);
}

double ParseIndexDate(std::string_view text) {
    double value = 0;
    if (!TryParseIndexDate(text, value)) throw StoreError("'" + std::string(text) + "' is not a valid date");
    return value;
}

double RoundToIndexDate(double date) {
    return InCalendar(date) ? ParseIndexDate(FormatDayCount(date)) : date;
}

} // namespace zora
