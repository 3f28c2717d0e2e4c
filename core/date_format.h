#pragma once
// Dates as the lists show them, and the prefix of generated record ids.

#include <string>

namespace zora {

// Day and month in two digits and the year, joined by "." in the order of
// the date-format index (0 month.day.year, 1 day.month.year, 2 year.month.day,
// any other as 0). Without an index: CurrentDateFormatIndex().
std::string FormatDateByOption(double date, int dateFormatIndex);
std::string FormatDateByOption(double date);

// The date as above, ", " and the time of day in the time format of the
// user's locale (LC_TIME).
std::string FormatDateTimeByOption(double dateTime, int dateFormatIndex);
std::string FormatDateTimeByOption(double dateTime);

// The time of day of a day count in the time format of the user's locale.
std::string FormatTimeOfDay(double dateTime);

// The local date and time now as a day count in up to 15 significant digits,
// with "." as decimal separator on every locale, followed by "-". The number
// never holds a "-", so TextAfterDash gives back what follows the prefix.
std::string DateTimeNamePrefix();

} // namespace zora
