#pragma once
// Today's reminders (PendingReminders, calendar/calendar_globals.h) and the
// check the calendar window's timer runs every minute. Main thread only.

#include "calendar/calendar_globals.h"

#include <functional>
#include <vector>

namespace zora {

// The calendar's clock: the local time now, unless a test sets another
// (an empty function puts the real one back).
double CalendarNow();
void SetCalendarClock(std::function<double()> clock);

// PendingReminders := every entry with a reminder that occurs on the day of
// `now`, in file order; ReminderDate := now.
void BuildTodayReminders(double now);

// After a login: reminders of the minutes up to `now` are not announced, the
// whole-day ones of today are (at the first check).
void StartReminderWatch(double now);

// The check at `now`: a new day rebuilds the list first. Due are the timed
// reminders whose minute lies after the previous check's and not after now
// (all of today's up to now when the previous check was on another day), so
// a late check misses none, and the whole-day ones at the first check of
// their day. The due ones leave PendingReminders and come back in list order.
std::vector<PendingReminder> TakeDueReminders(double now);

} // namespace zora
