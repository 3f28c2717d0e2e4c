#pragma once
// Process-wide state of the calendar. The entries themselves are
// CalendarEntries (core/core_globals.h). Main thread only.

#include <string>
#include <vector>

namespace zora {

// One of today's reminders not yet shown: the entry's start and title lines
// as stored.
struct PendingReminder {
    std::string StartLine;
    std::string TitleLine;
    bool WholeDay = false;
    bool operator==(const PendingReminder&) const = default;
};

// The day (a day count) for which the list of due reminders was built; 0
// makes the calendar build it anew.
extern double ReminderDate;

// Today's reminders not yet shown, in file order.
extern std::vector<PendingReminder> PendingReminders;

// The moment of the reminder check before the next one: the previous tick,
// or the start of watching after a login. 0 until the watch starts.
extern double PreviousReminderTick;

// The day whose whole-day reminders came due already (its first tick); 0 for none.
extern double WholeDayRemindersDay;

} // namespace zora
