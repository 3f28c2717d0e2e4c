#include "calendar/calendar_globals.h"

namespace zora {

double ReminderDate = 0;

} // namespace zora
