/*
 * Converts between calendar fields, day counts and their stored text. Encoding and decoding share
 * kDayZero and whole milliseconds, so they mirror each other on both sides of day 0. NowDayCount
 * feeds the local clock into EncodeDayCount, and WrittenAsDayCount must follow every change to the
 * format used in FormatDayCount.
 */
#include "core/day_count.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zora {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr long long kMsPerDay = 24LL * 60 * 60 * 1000;
constexpr sys_days kDayZero = std::chrono::year{1899} / std::chrono::December / 30;

} // namespace

double EncodeDayCount(const CalendarTime& t) {
    const sys_days date = std::chrono::year{t.Year} / std::chrono::month(static_cast<unsigned>(t.Month)) /
                          std::chrono::day(static_cast<unsigned>(t.Day));
    const double whole = static_cast<double>((date - kDayZero).count());
    const long long ms = ((t.Hour * 60LL + t.Minute) * 60 + t.Second) * 1000 + t.Millisecond;
    const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    // Before day 0 the time is subtracted: 28 December 1899, 18:00 has whole part -2 and fraction
    // 0.75, giving -2.75.
    return whole < 0 ? whole - fraction : whole + fraction;
}

CalendarTime DecodeDayCount(double dayCount) {
    // trunc cuts toward zero, so -2.75 splits into -2 and 0.75 again; floor would give day -3.
    double whole = std::trunc(dayCount);
    long long ms = std::llround(std::fabs(dayCount - whole) * static_cast<double>(kMsPerDay));
    if (ms >= kMsPerDay) { // rounds up to the next midnight
        // Without this carry Hour would become 24. Adding 1 is right for negative counts too:
        // -2.9999999999 rounds to the end of day -2, which is day -1 at midnight.
        ms -= kMsPerDay;
        whole += 1;
    }
    const std::chrono::year_month_day ymd{kDayZero + days(static_cast<long long>(whole))};
    CalendarTime t;
    t.Year = static_cast<int>(ymd.year());
    t.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.Millisecond = static_cast<int>(ms % 1000);
    t.Second = static_cast<int>(ms / 1000 % 60);
    t.Minute = static_cast<int>(ms / 60000 % 60);
    t.Hour = static_cast<int>(ms / 3600000);
    return t;
}

std::tm ToTm(const CalendarTime& t) {
    std::tm fields{};
    fields.tm_year = t.Year - 1900;
    fields.tm_mon = t.Month - 1;
    fields.tm_mday = t.Day;
    fields.tm_hour = t.Hour;
    fields.tm_min = t.Minute;
    fields.tm_sec = t.Second;
    // Weekday and day of the year stay 0, and the milliseconds are dropped.
    fields.tm_isdst = -1;
    return fields;
}

double NowDayCount() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // Taken from the same clock reading as the seconds, so both describe one instant.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDayCount({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms)});
}

std::string FormatDayCount(double dayCount) {
    char buf[64];
    // to_chars ignores the locale.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, dayCount, std::chars_format::general, 15);
    return std::string(buf, ec == std::errc() ? end : buf);
}

bool WrittenAsDayCount(std::string_view text) {
    const auto digits = [&](std::size_t from) {
        std::size_t to = from;
        while (to < text.size() && text[to] >= '0' && text[to] <= '9')
            ++to;
        return to - from;
    };
    const std::size_t whole = text.starts_with('-') ? 1 : 0;
    const std::size_t wholeDigits = digits(whole);
    // Rejects "", "-" and "007", but lets a lone "0" pass.
    if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0')) return false;
    std::size_t fraction = whole + wholeDigits, fractionDigits = 0;
    if (fraction < text.size()) {
        if (text[fraction] != '.') return false;
        // From here on fraction is the index of the first digit after the point.
        fractionDigits = digits(++fraction);
        if (fractionDigits == 0 || fraction + fractionDigits != text.size() || text.back() == '0')
            return false;
    }
    // "39806.6132719444" has 5 + 10 = 15 digits and passes; one more would exceed the precision
    // FormatDayCount writes.
    if (text[whole] != '0') return wholeDigits + fractionDigits <= 15;
    // "0", or "0." and a fraction: its leading zeros are no digits of the
    // value, and from four of them on the format writes an exponent.
    std::size_t zeros = 0;
    while (zeros < fractionDigits && text[fraction + zeros] == '0')
        ++zeros;
    // "0.0005" has three leading zeros and passes; "0.00005" has four and would be written as
    // "5e-05".
    return zeros < 4 && fractionDigits - zeros <= 15;
}

} // namespace zora
