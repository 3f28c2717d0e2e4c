/*
 * Drives AutoCheckTick with hand-made countdowns and compares what each tick starts. The timer
 * list holds three strings per account: name, seconds left and interval. The general countdown is
 * the global AutoCheckSeconds, so both tests set it before they tick.
 */
#include "mainwindow/auto_check.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// What each tick starts, with a check running on the ticks marked busy.
std::vector<std::string> RunTicks(StringList timers, int general, const std::vector<bool>& busy) {
    AutoCheckSeconds = general;
    std::vector<std::string> fired;
    for (bool running : busy) {
        // The timers are this function's own copy, so the countdowns of one case do not leak into
        // the next.
        const auto check = AutoCheckTick(timers, running, 30);
        // No value means nothing starts, an empty string means the general check, and other text
        // names one account.
        fired.push_back(!check ? "-" : check->empty() ? "all" : *check);
    }
    return fired;
}

TEST(AutoCheck, AccountsFireFirstAndTheGeneralCountdownPausesMeanwhile) {
    const StringList timers(std::vector<std::string>{"A", "10", "20", "B", "0", "40"});
    const struct {
        const char* what;
        int general;
        std::vector<bool> busy;
        std::vector<std::string> fired;
    } cases[] = {
        {"B is due at once; A after one tick; general paused while they fire",
         5,
         {false, false, false, false},
         {"B", "A", "all", "-"}},
        {"a running check delays a due account", 100, {true, true, false, false}, {"-", "-", "A", "B"}},
        {"the general check waits while a check runs",
         -20,
         {false, false, true, false},
         {"B", "A", "-", "all"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunTicks(timers, c.general, c.busy), c.fired) << c.what;
}

TEST(AutoCheck, AFiredAccountStartsItsIntervalAgain) {
    StringList timers(std::vector<std::string>{"A", "5", "20"});
    AutoCheckSeconds = 1000;
    EXPECT_EQ(AutoCheckTick(timers, false, 30), std::optional<std::string>("A"));
    EXPECT_EQ(timers[1], "20");
    // A tick takes 10 seconds off, so A goes from 20 to 10. The general countdown ends at 990, not
    // 980, because it stood still in the tick that fired A.
    EXPECT_EQ(AutoCheckTick(timers, false, 30), std::nullopt);
    EXPECT_EQ(timers[1], "10");
    EXPECT_EQ(AutoCheckSeconds, 990);
}

} // namespace
} // namespace zora
