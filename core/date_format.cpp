/*
 * Turns day counts into display text by decoding them to calendar fields and joining these in the
 * chosen order. The overloads without an index fetch the current one and pass it on. Times go
 * through strftime, while the record-id prefix bypasses the locale.
 */
#include "core/date_format.h"

#include "core/date_format_index.h"
#include "core/day_count.h"

#include <cstdio>
#include <ctime>

namespace zora {

namespace {

std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string TimeOfDay(const CalendarTime& t) {
    const std::tm tm = ToTm(t);
    char buf[64];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, "%X", &tm);
    return std::string(buf, n);
}

} // namespace

std::string FormatDateByOption(double date, int dateFormatIndex) {
    const CalendarTime t = DecodeDayCount(date);
    const std::string day = TwoDigits(t.Day), month = TwoDigits(t.Month), year = std::to_string(t.Year);
    switch (dateFormatIndex) {
    case 1:
        return day + "." + month + "." + year;
    case 2:
        return year + "." + month + "." + day;
    default:
        return month + "." + day + "." + year;
    }
}

std::string FormatDateByOption(double date) {
    return FormatDateByOption(date, CurrentDateFormatIndex());
}

std::string FormatDateTimeByOption(double dateTime, int dateFormatIndex) {
    // Date and time both come from DecodeDayCount, so a value that rounds up to midnight shows the
    // new day with 00:00, not the old one.
    return FormatDateByOption(dateTime, dateFormatIndex) + ", " + TimeOfDay(DecodeDayCount(dateTime));
}

std::string FormatDateTimeByOption(double dateTime) {
    return FormatDateTimeByOption(dateTime, CurrentDateFormatIndex());
}

std::string FormatTimeOfDay(double dateTime) {
    return TimeOfDay(DecodeDayCount(dateTime));
}

// A record id must not change with the user's decimal separator.
std::string DateTimeNamePrefix() {
    return FormatDayCount(NowDayCount()) + "-";
}

} // namespace zora
