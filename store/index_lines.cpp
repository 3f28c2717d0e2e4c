/*
 * Converts texts, numbers and dates to and from the lines of the message index. Encoding and
 * decoding both use LoginPassword, so a line reads back only under the password it was written
 * with. Numbers and dates have a Try form that reports failure by its result and a throwing form
 * built on it. Dates first take a quick exact path and fall back to from_chars for other
 * spellings, and both results must pass InCalendar.
 */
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
    std::string line;
    AppendStoreLine(line, text);
    return line;
}

void AppendStoreLine(std::string& out, std::string_view text) {
    // `out` may already hold earlier lines. Only the part from here on is blanked and encoded;
    // encoding the earlier part again would garble it.
    const std::size_t at = out.size();
    out.append(text);
    // Blanking has to come before encoding, while the bytes are still plain text.
    BlankControlChars(out.data() + at, text.size());
    EncodeKeyedInPlace(LoginPassword, out.data() + at, text.size());
}

std::string DecodeStoreLine(std::string_view text) {
    return DecodeKeyed(LoginPassword, text);
}

void DecodeStoreLineInPlace(char* text, std::size_t size) {
    DecodeKeyedInPlace(LoginPassword, text, size);
}

bool TryParseStoreDate(std::string_view encoded, double& date) {
    if (LoginPassword.empty()) return TryParseIndexDate(encoded, date);
    // Day counts are short: decoded on the stack, a longer line in a string.
    char shortText[32];
    // A line of exactly 32 bytes still fits the buffer; one of 33 takes the string path.
    if (encoded.size() > sizeof shortText) return TryParseIndexDate(DecodeStoreLine(encoded), date);
    std::copy(encoded.begin(), encoded.end(), shortText);
    DecodeStoreLineInPlace(shortText, encoded.size());
    return TryParseIndexDate({shortText, encoded.size()}, date);
}

std::string FormatIndexNumber(std::int64_t value) {
    return std::to_string(value);
}

std::int64_t ParseIndexNumber(std::string_view text, const char* what) {
    std::int64_t value = 0;
    if (!TryParseIndexNumber(text, value))
        throw StoreError("'" + std::string(text) + "' is not a valid number for " + what);
    return value;
}

std::int32_t ParseIndexNumber32(std::string_view text, const char* what) {
    // Parsed in 64 bits first, so "2147483648" is read correctly and then reported as out of range
    // instead of being cut to a wrong value.
    const std::int64_t value = ParseIndexNumber(text, what);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw StoreError("'" + std::string(text) + "' is out of range for " + what);
    return static_cast<std::int32_t>(value);
}

namespace {

// Digits with one "." among them at most, read as from_chars reads them
// while the digits make an integer a double holds exactly and the divisor is
// an exact power of ten: one division, rounded as the exact value is (the
// day counts we write have 15 digits). False for any other text.
bool TryParseShortDecimal(std::string_view text, double& value) {
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    std::size_t count = 0, before = 0, after = 0;
    bool point = false;
    for (; p != end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        // Characters below "0" wrap to large unsigned values, so the single test for more than 9
        // rejects them too, including a second ".".
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
        // Nineteen digits always fit into 64 bits, so the multiplication below cannot overflow.
        if (digit > 9 || ++count > 19) return false;
        digits = digits * 10 + digit;
        ++(point ? after : before);
    }
    // Forms such as "5." and ".5" are left to the caller's fallback. Above 2^53 a double may not
    // hold the digits exactly, and the single division could then round differently.
    if (before == 0 || (point && after == 0) || digits > (std::uint64_t{1} << 53) || after > 22) return false;
    // "45000.25" gives digits 4500025 and after 2, hence 4500025 / 100 = 45000.25.
    const double magnitude = static_cast<double>(digits) / PowersOfTen[after];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool TryParseIndexDate(std::string_view text, double& date) {
    if (!TryParseShortDecimal(text, date)) {
        const auto [end, ec] =
            std::from_chars(text.data(), text.data() + text.size(), date, std::chars_format::general);
        // The whole text must be used up: "45000x" parses as far as the "x" and is refused.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    }
    // A number outside the calendar also returns false, but `date` has been overwritten by then,
    // so callers must go by the result.
    return InCalendar(date);
}

double ParseIndexDate(std::string_view text) {
    double value = 0;
    if (!TryParseIndexDate(text, value)) throw StoreError("'" + std::string(text) + "' is not a valid date");
    return value;
}

double RoundToIndexDate(double date) {
    // A date outside the calendar is returned unchanged, because ParseIndexDate would throw for
    // it.
    return InCalendar(date) ? ParseIndexDate(FormatDayCount(date)) : date;
}

} // namespace zora
