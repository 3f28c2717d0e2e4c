#pragma once
// The automatic-check countdowns: each account with its own interval counts
// down in AccountCheckTimers (triples: name, seconds left, interval), the
// accounts marked for automatic checking in AutoCheckSeconds.

namespace zora {

inline constexpr int AutoCheckTickSeconds = 10;

// Main thread: AutoCheckSeconds := the option AutoCheckInterval in seconds
// (the last value that read as a number when it does not).
void ResetAutoCheckSeconds();

// Main thread, every 10 s while automatic checking is on; checkIdle: the check
// button is idle. At most one run starts a tick: an account's own countdown
// first; a countdown that runs out while a check is busy waits for a later tick.
void AutoCheckCountdownTick(bool checkIdle);

} // namespace zora
