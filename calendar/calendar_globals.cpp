/*
 * Defines the calendar's shared state, zeroed so that the first check builds its list.
 */
#include "calendar/calendar_globals.h"

namespace zora {

double ReminderDate = 0;
std::vector<PendingReminder> PendingReminders;
double PreviousReminderTick = 0;
double WholeDayRemindersDay = 0;

} // namespace zora
