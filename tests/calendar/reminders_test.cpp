/*
 * Runs the reminder watch over made-up clock times and checks which titles come due at which tick.
 * BuildTodayReminders fills PendingReminders from CalendarEntries, StartReminderWatch sets the
 * starting moment, and TakeDueReminders hands out what has come due since the tick before. These
 * share global state, so the fixture clears it after a test, and ticks must be passed in the order
 * in which the clock would show them.
 */
#include "calendar/calendar_days.h"
#include "calendar/calendar_globals.h"
#include "calendar/reminders.h"
#include "core/core_globals.h"
#include "tests/calendar/calendar_fixture.h"

#include <gtest/gtest.h>

namespace zora::test {
namespace {

class RemindersTest : public ::testing::Test {
protected:
    // Also called in the middle of a test, to start a second run without the list and tick times
    // of the first.
    void TearDown() override {
        CalendarEntries.Clear();
        PendingReminders.clear();
        ReminderDate = 0;
        PreviousReminderTick = 0;
        WholeDayRemindersDay = 0;
    }
    // The titles due at each tick, the watch started at `start`.
    std::vector<std::vector<std::string>> Ticks(double start, std::initializer_list<double> ticks) {
        // Clears the list date of an earlier run, so that the watch starts from the given moment
        // alone.
        ReminderDate = 0;
        StartReminderWatch(start);
        std::vector<std::vector<std::string>> shown;
        for (const double t : ticks) {
            // A tick gets its own list even when nothing is due, so the expected value also shows
            // at which tick a title came.
            shown.emplace_back();
            for (const PendingReminder& r : TakeDueReminders(t))
                shown.back().push_back(r.TitleLine);
        }
        return shown;
    }
    using Shown = std::vector<std::vector<std::string>>;
};

TEST_F(RemindersTest, TodaysListHoldsTheRemindableEntriesThatOccurToday) {
    CalendarEntries = Entries({
        {At(2026, 12, 29, 10, 30), "Dentist"},
        {At(2026, 12, 29, 11), "Quiet", "46385.5", "0", "", "False"},
        {At(2026, 12, 22, 9), "Weekly", "46378.4", "1"},
        {At(2027, 1, 5, 9), "Weekly from next week", "46392.4", "1"},
        {At(2026, 12, 29), "All day", "-1"},
    });
    // "Quiet" has its reminder switched off, and the second weekly entry falls on a Tuesday too
    // but starts a week later. "Weekly" keeps its first start, the 22nd, in the list. The last
    // field marks a whole-day entry.
    BuildTodayReminders(At(2026, 12, 29, 8));
    EXPECT_EQ(PendingReminders,
              (std::vector<PendingReminder>{{FormatDayCount(At(2026, 12, 29, 10, 30)), "Dentist", false},
                                            {FormatDayCount(At(2026, 12, 22, 9)), "Weekly", false},
                                            {"46385", "All day", true}}));
}

TEST_F(RemindersTest, ALateTickStillShowsWhatFellDueSinceThePreviousOneAndNothingTwice) {
    CalendarEntries =
        Entries({{At(2026, 12, 29, 10, 30, 45), "Dentist"}, {At(2026, 12, 29, 10, 40), "Call"}});
    // The entry's 45 seconds do not count: it is due from 10:30:00, so the tick at 10:30:01 shows
    // it and the one at 10:31:02 has nothing new.
    EXPECT_EQ(Ticks(At(2026, 12, 29, 10, 0, 5),
                    {At(2026, 12, 29, 10, 29, 59), At(2026, 12, 29, 10, 30, 1), At(2026, 12, 29, 10, 31, 2)}),
              (Shown{{}, {"Dentist"}, {}}));
    TearDown();
    CalendarEntries =
        Entries({{At(2026, 12, 29, 10, 30, 45), "Dentist"}, {At(2026, 12, 29, 10, 40), "Call"}});
    // Suspended from 10:20 to 11:05: both come at the first tick after it.
    EXPECT_EQ(Ticks(At(2026, 12, 29, 10, 19),
                    {At(2026, 12, 29, 10, 20), At(2026, 12, 29, 11, 5), At(2026, 12, 29, 11, 6)}),
              (Shown{{}, {"Dentist", "Call"}, {}}));
}

TEST_F(RemindersTest, RemindersBeforeTheWatchStartsAreNotAnnouncedWholeDayOnesAre) {
    CalendarEntries =
        Entries({{At(2026, 12, 29, 9), "Missed before the start"}, {At(2026, 12, 29), "Birthday", "-1"}});
    // The watch starts at 15:00, so 9:00 is past and stays silent. A whole-day entry has no time
    // to miss and comes with the first tick, once.
    EXPECT_EQ(Ticks(At(2026, 12, 29, 15), {At(2026, 12, 29, 15, 1), At(2026, 12, 29, 15, 2)}),
              (Shown{{"Birthday"}, {}}));
}

TEST_F(RemindersTest, ANewDayRebuildsAndItsFirstTickShowsTheWholeDayOnesAndWhatIsDue) {
    CalendarEntries = Entries({{At(2026, 12, 29, 23, 59, 30), "Late"},
                               {At(2026, 12, 28, 0, 30), "Weekly", "46384.1", "1"},
                               {At(2026, 12, 28), "Whole week", "-1", "1"}});
    // The second tick comes six days later, on the day when both weekly entries recur. On a new
    // day the times since midnight count, so 0:30 is shown at 0:40.
    EXPECT_EQ(Ticks(At(2026, 12, 29, 23, 58),
                    {At(2026, 12, 29, 23, 59, 10), At(2027, 1, 4, 0, 40), At(2027, 1, 4, 0, 41)}),
              (Shown{{"Late"}, {"Weekly", "Whole week"}, {}}));
    EXPECT_EQ(WholeDay(ReminderDate), At(2027, 1, 4));
}

TEST_F(RemindersTest, ARebuildDoesNotShowAgainWhatAnEarlierTickShowed) {
    CalendarEntries = Entries({{At(2026, 12, 29, 10, 30), "Dentist"}, {At(2026, 12, 29), "Birthday", "-1"}});
    Ticks(At(2026, 12, 29, 10), {At(2026, 12, 29, 10, 30, 20)});
    // The list is built again without restarting the watch. What has been shown must outlast this,
    // or "Dentist" and "Birthday" would both come again at 10:31:20.
    BuildTodayReminders(At(2026, 12, 29, 10, 30, 40)); // an entry changed within the minute
    EXPECT_TRUE(TakeDueReminders(At(2026, 12, 29, 10, 31, 20)).empty());
}

TEST_F(RemindersTest, TheBerlinClockNightsLoseNoReminderAndRepeatNone) {
    // Spring: the clock jumps from 01:59 to 03:00; 02:30 never shows on it.
    CalendarEntries = Entries({{At(2026, 3, 29, 2, 30), "In the skipped hour"}});
    // 2:30 lies between the ticks at 1:59 and 3:00, so comparing with a span of time finds it
    // although no tick falls in that hour.
    EXPECT_EQ(Ticks(At(2026, 3, 29, 1, 58), {At(2026, 3, 29, 1, 59), At(2026, 3, 29, 3, 0)}),
              (Shown{{}, {"In the skipped hour"}}));
    TearDown();
    // Autumn: 02:00 to 02:59 comes twice.
    CalendarEntries = Entries({{At(2026, 10, 25, 2, 30), "In the doubled hour"}});
    // The third tick goes back to 2:00. If that reopened the past half hour, the entry would be
    // shown again at the second 2:30.
    EXPECT_EQ(Ticks(At(2026, 10, 25, 2, 0),
                    {At(2026, 10, 25, 2, 30), At(2026, 10, 25, 2, 59), At(2026, 10, 25, 2, 0),
                     At(2026, 10, 25, 2, 30), At(2026, 10, 25, 3, 0)}),
              (Shown{{"In the doubled hour"}, {}, {}, {}, {}}));
}

} // namespace
} // namespace zora::test
