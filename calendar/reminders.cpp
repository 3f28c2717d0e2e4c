/*
 * Picks the reminders that come due at each tick. StartReminderWatch sets the starting moment;
 * TakeDueReminders then moves due items out of PendingReminders and advances the tick. The list is
 * rebuilt on a new day and after calendar changes. A rebuild brings back reminders already taken,
 * and while time moves forward the stored tick and whole-day marker keep them from coming due
 * twice.
 */
#include "calendar/reminders.h"

#include "calendar/calendar_days.h"
#include "calendar/calendar_entries.h"
#include "core/core_globals.h"
#include "core/day_count.h"

namespace zora {

namespace {

std::function<double()>& Clock() {
    static std::function<double()> clock;
    return clock;
}

} // namespace

double CalendarNow() {
    return Clock() ? Clock()() : NowDayCount();
}

void SetCalendarClock(std::function<double()> clock) {
    Clock() = std::move(clock);
}

void BuildTodayReminders(double now) {
    PendingReminders.clear();
    ReminderDate = now;
    for (std::size_t i = 0; i < CompleteEntryLines(CalendarEntries); i += kEntryLines)
        if (OccursOnDay(CalendarEntries, i, now) && CalendarEntries[i + entry_line::Remind] == "True")
            PendingReminders.push_back({CalendarEntries[i + entry_line::Start],
                                        CalendarEntries[i + entry_line::Title],
                                        IsWholeDayEntry(CalendarEntries, i)});
}

void StartReminderWatch(double now) {
    // Timed reminders of this day up to and including this minute will not come due.
    PreviousReminderTick = now;
    WholeDayRemindersDay = 0;
}

std::vector<PendingReminder> TakeDueReminders(double now) {
    if (WholeDay(now) != WholeDay(ReminderDate)) BuildTodayReminders(now);
    const double previous = PreviousReminderTick;
    // The window excludes the previous minute and includes the current one: ticks at 09:00 and
    // 09:02 cover 541 and 542. On a new day it starts at -1, so that minute 0 counts.
    const int after = previous != 0 && WholeDay(previous) == WholeDay(now) ? MinuteOfDay(previous) : -1;
    const int upTo = MinuteOfDay(now);
    const bool wholeDayDue = WholeDayRemindersDay != WholeDay(now);
    std::vector<PendingReminder> due;
    for (auto it = PendingReminders.begin(); it != PendingReminders.end();) {
        bool isDue = it->WholeDay && wholeDayDue;
        if (!it->WholeDay) {
            // Only hour and minute count: a recurring entry's stored date is a day long past.
            const std::optional<double> start = ParseDateTimeNumber(it->StartLine);
            const int minute = start ? MinuteOfDay(*start) : -1;
            isDue = minute > after && minute <= upTo;
        }
        if (isDue) {
            due.push_back(std::move(*it));
            it = PendingReminders.erase(it);
        } else {
            ++it;
        }
    }
    // Set even when nothing was due, so the next window joins on without a gap.
    PreviousReminderTick = now;
    WholeDayRemindersDay = WholeDay(now);
    return due;
}

} // namespace zora
