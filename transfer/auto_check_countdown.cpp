/*
 * Counts the automatic-check timers down by one tick and starts a mail check when one runs out.
 */
#include "transfer/auto_check_countdown.h"

#include "core/core_globals.h"
#include "core/settings_store.h"
#include "transfer/check_run.h"
#include "transfer/transfer_globals.h"

#include <cstdlib>
#include <string>

namespace zora {

void ResetAutoCheckSeconds() {
    const auto settings = CurrentSettings();
    AutoCheckSeconds = AutoCheckSecondsFor(settings->AutoCheckInterval).value_or(settings->AutoCheckSeconds);
}

void AutoCheckCountdownTick(bool checkIdle) {
    for (std::size_t i = 0; i + 2 < AccountCheckTimers.Count(); i += 3) {
        const long left = std::strtol(AccountCheckTimers[i + 1].c_str(), nullptr, 10);
        if (left >= AutoCheckTickSeconds) {
            AccountCheckTimers[i + 1] = std::to_string(left - AutoCheckTickSeconds);
            continue;
        }
        // An interval of 60 reaches 0 on the sixth tick and is due on the seventh; while a check
        // is busy it stays below 10 and is tried again.
        if (!checkIdle) continue;
        AccountCheckTimers[i + 1] = AccountCheckTimers[i + 2];
        StartMailCheck(AccountCheckTimers[i], false, true);
        // Later triples and the shared countdown skip this tick.
        return;
    }
    AutoCheckSeconds -= AutoCheckTickSeconds;
    if (AutoCheckSeconds >= 0 || !checkIdle) return;
    StartMailCheck("", false, true);
    ResetAutoCheckSeconds();
}

} // namespace zora
