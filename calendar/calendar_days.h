#pragma once
// Day arithmetic on day counts (core/day_count.h) as the calendar needs it.

namespace zora {

// The calendar date of a moment: its whole part (midnight of its day).
double WholeDay(double dayCount);

// Monday 1 .. Sunday 7.
int IsoWeekday(double dayCount);

int DaysInMonth(int year, int month);

// Hour * 60 + minute; seconds do not count.
int MinuteOfDay(double dayCount);

} // namespace zora
