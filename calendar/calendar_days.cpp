/*
 * Does date arithmetic on day counts by decoding them to calendar fields and letting std::chrono
 * supply weekdays and month lengths.
 */
#include "calendar/calendar_days.h"

#include "core/day_count.h"

#include <chrono>
#include <cmath>

namespace zora {

double WholeDay(double dayCount) {
    // Truncates toward zero, so -1.25 gives -1, not -2.
    return std::trunc(dayCount);
}

int IsoWeekday(double dayCount) {
    const CalendarTime t = DecodeDayCount(WholeDay(dayCount));
    const std::chrono::sys_days date = std::chrono::year{t.Year} /
                                       std::chrono::month(static_cast<unsigned>(t.Month)) /
                                       std::chrono::day(static_cast<unsigned>(t.Day));
    return static_cast<int>(std::chrono::weekday(date).iso_encoding());
}

int DaysInMonth(int year, int month) {
    // The last day follows from year and month together, so leap years count: 2024 and 2 give 29,
    // 2023 and 2 give 28.
    const std::chrono::year_month_day_last last{
        std::chrono::year{year} / std::chrono::month(static_cast<unsigned>(month)) / std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

int MinuteOfDay(double dayCount) {
    const CalendarTime t = DecodeDayCount(dayCount);
    return t.Hour * 60 + t.Minute;
}

} // namespace zora
