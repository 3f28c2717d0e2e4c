#pragma once
// The line forms of the message index: every line scrambled with the
// session's key, numbers in plain decimal, dates as a day count in the
// general number format with "." as decimal separator.

#include "core/core_globals.h"
#include "core/keyed_scrambler.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zora {

// EncodeKeyed / DecodeKeyed with LoginPassword; unchanged when it is empty.
// Encoding turns NUL, CR and LF into blanks first: a line break inside a
// line would split it and shift every later record of the index.
std::string EncodeStoreLine(std::string_view text);
// EncodeStoreLine(text) appended to `out`.
void AppendStoreLine(std::string& out, std::string_view text);
std::string DecodeStoreLine(std::string_view text);
// DecodeStoreLine over `size` bytes at `text`, where they are.
void DecodeStoreLineInPlace(char* text, std::size_t size);
// Whether the encoded line reads as a whole decimal number, and its value.
// Inline, as TryParseIndexNumber: the walks over the index read millions.
inline bool TryParseStoreNumber(std::string_view encoded, std::int64_t& value);
// Whether the encoded line reads as ParseIndexDate reads it, and its value.
bool TryParseStoreDate(std::string_view encoded, double& date);

// Decimal text, "-" for negative numbers. Throws StoreError naming `what`
// when the text is not a whole decimal number in the type's range.
std::string FormatIndexNumber(std::int64_t value);
inline bool TryParseIndexNumber(std::string_view text, std::int64_t& value);
std::int64_t ParseIndexNumber(std::string_view text, const char* what);
std::int32_t ParseIndexNumber32(std::string_view text, const char* what);

// The date line is written by FormatDayCount (core/day_count.h) and read by
// ParseIndexDate, which throws StoreError for a text that is not a number or
// not a day of the calendar (a hand-edited "1e300" would break every view).
double ParseIndexDate(std::string_view text);
// The same without the throw: false for such a text.
bool TryParseIndexDate(std::string_view text, double& date);
// The value the date has after its round trip through the index, so that a
// record held in memory compares equal to the one read back.
double RoundToIndexDate(double date);

// TryParseIndexNumber of the text each byte of which `byte` gives in turn.
template <typename Byte>
bool TryParseIndexNumberOf(std::string_view text, std::int64_t& value, Byte byte) {
    // What from_chars takes, by hand; every byte read once, in order.
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p == end) return false;
    char c = byte(*p);
    const bool negative = c == '-';
    if (negative) {
        if (++p == end) return false;
        c = byte(*p);
    }
    // Nineteen digits cannot overflow; only a longer text is watched for it.
    const bool watch = end - p > 19;
    std::uint64_t magnitude = 0;
    for (;;) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
        if (digit > 9 || (watch && magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10))
            return false;
        magnitude = magnitude * 10 + digit;
        if (++p == end) break;
        c = byte(*p);
    }
    const std::uint64_t limit = std::uint64_t{1} << 63; // the magnitude of the smallest value
    if (magnitude > limit - (negative ? 0 : 1)) return false;
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

inline bool TryParseIndexNumber(std::string_view text, std::int64_t& value) {
    return TryParseIndexNumberOf(text, value, [](char c) { return c; });
}

inline bool TryParseStoreNumber(std::string_view encoded, std::int64_t& value) {
    return LoginPassword.empty() ? TryParseIndexNumber(encoded, value)
                                 : TryParseIndexNumberOf(encoded, value, KeyedDecoder(LoginPassword));
}

} // namespace zora
