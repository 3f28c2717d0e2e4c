#pragma once
// The automatic mail check's countdown, run every 10 seconds while the
// switch is on: accounts with an interval of their own count down in
// AccountCheckTimers (three lines an account: name, seconds left, interval)
// and come first; the general countdown serves the accounts marked for
// automatic checking. Main thread.

#include "core/string_list.h"

#include <optional>
#include <string>

namespace zora {

// The seconds until the general check.
extern int AutoCheckSeconds;

constexpr int AutoCheckTickSeconds = 10;

// One tick. Lowers each account's seconds left; the first account that is
// due while no check runs fires, gets its interval again and ends the tick,
// and an account that is due while a check runs waits for a later tick. When
// no account fired the general countdown goes on and, once below 0 while no
// check runs, fires and restarts from `generalInterval`. Returns the
// account to check, an empty name for the general check, or nothing.
std::optional<std::string> AutoCheckTick(StringList& accountTimers, bool checkRunning, int generalInterval);

} // namespace zora
