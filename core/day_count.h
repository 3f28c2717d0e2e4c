#pragma once
// Dates and times as the program keeps and stores them: the number of days
// since 30 December 1899 (day 0) plus the fraction of the day, as a double.
// Before day 0 the whole part counts back while the fraction still runs
// forward from midnight: -1.25 is 29 December 1899, 06:00.

#include <ctime>
#include <string>
#include <string_view>

namespace zora {

struct CalendarTime {
    int Year = 1899;
    int Month = 12; // 1 to 12
    int Day = 30;   // 1 to 31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    bool operator==(const CalendarTime&) const = default;
};

// The day counts of the calendar the program shows: 1 January of the year 1
// (whole part -693593) to the end of 31 December 9999 (whole part 2958465).
// Outside them a day count cannot be decoded.
inline constexpr double kFirstDayCount = -693593;
inline constexpr double kEndDayCount = 2958466;
constexpr bool InCalendar(double dayCount) {
    return dayCount > kFirstDayCount - 1 && dayCount < kEndDayCount;
}

// The fields must form a valid date and time of day.
double EncodeDayCount(const CalendarTime& t);

// The same moment as C library fields (local time, daylight saving unknown).
std::tm ToTm(const CalendarTime& t);
// Rounded to the millisecond.
CalendarTime DecodeDayCount(double dayCount);
// The day count as stored text: up to 15 significant digits, "." as decimal
// separator on every locale, no fraction at exactly midnight
// ("39806.6132719444", "39806").
std::string FormatDayCount(double dayCount);
// True only when FormatDayCount gives back this text for the value it reads
// as (from_chars): it is in plain decimal form, with 15 significant digits
// at most, no leading or trailing zeros and no exponent. False says nothing:
// a caller then formats the value to compare.
bool WrittenAsDayCount(std::string_view text);

// The local date and time now.
double NowDayCount();

} // namespace zora
