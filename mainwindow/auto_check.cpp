/*
 * Counts down the accounts in list order, then the general check, and reports at most one due
 * check a tick.
 */
#include "mainwindow/auto_check.h"

#include <charconv>

namespace zora {

int AutoCheckSeconds = 0;

namespace {
long ReadSeconds(const std::string& text) {
    long value = 0;
    // Text that is no number leaves 0, so that account is due at once.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
} // namespace

std::optional<std::string> AutoCheckTick(StringList& accountTimers, bool checkRunning, int generalInterval) {
    for (std::size_t i = 0; i + 2 < accountTimers.Count(); i += 3) {
        const long left = ReadSeconds(accountTimers[i + 1]);
        // From 25 the ticks leave 15, then 5, and the third fires.
        if (left >= AutoCheckTickSeconds) {
            accountTimers[i + 1] = std::to_string(left - AutoCheckTickSeconds);
        } else if (!checkRunning) {
            accountTimers[i + 1] = accountTimers[i + 2];
            return accountTimers[i];
        }
    }
    // Not reached in a tick where an account fired, so the general countdown stands still then.
    AutoCheckSeconds -= AutoCheckTickSeconds;
    if (AutoCheckSeconds < 0 && !checkRunning) {
        AutoCheckSeconds = generalInterval;
        return std::string();
    }
    return std::nullopt;
}

} // namespace zora
