#pragma once
// Process-wide state of the calendar.

namespace zora {

// The day (a day count) for which the list of due reminders was built; 0
// makes the calendar build it anew. Main thread only.
extern double ReminderDate;

} // namespace zora
