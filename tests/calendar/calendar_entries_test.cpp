/*
 * Checks the calendar's plain functions: turning moments into day counts and text, finding when an
 * entry occurs, and adding, deleting, loading and saving entries. An entry is six successive lines
 * of a StringList (start, title, end, recurrence, note, reminder flag), and OccursOnDay takes the
 * index of its start line, so entries begin at 0, 6, 12. The early tests use lists of their own;
 * those on CalendarFileTest go through the global CalendarEntries and Calendar.dat in a temporary
 * folder, under a fixed clock.
 */
#include "calendar/calendar_entries.h"
#include "calendar/calendar_globals.h"
#include "calendar/reminders.h"
#include "core/core_globals.h"
#include "tests/calendar/calendar_fixture.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace zora::test {
namespace {

TEST(DateTimeNumber, WrittenAndReadInTheOneFormEveryLocaleShares) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {At(2006, 10, 15, 15, 25), "39005.6423611111"},
        {At(2006, 10, 15), "39005"},
        {At(2026, 3, 29, 2, 30), "46110.1041666667"},  // a time the spring-forward night skips in Berlin
        {At(2026, 10, 25, 2, 30), "46320.1041666667"}, // one the autumn night has twice
        {At(1899, 12, 30), "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDayCount(c.value), c.text);
        const std::optional<double> back = ParseDateTimeNumber(c.text);
        ASSERT_TRUE(back) << c.text;
        // The text holds ten decimals, so the number read back can differ in its last bits: 15:25
        // is 0.642361111111..., written as 0.6423611111. Hence the decoded dates and times are
        // compared, not the doubles.
        EXPECT_EQ(DecodeDayCount(*back), DecodeDayCount(c.value)) << c.text;
    }
    // A decimal comma, a blank at either end, an exponent or a trailing letter makes the whole
    // parse fail; the readable part is not returned.
    for (const char* bad : {"", "39005,6423611111", "39005.6 ", " 39005", "abc", "1e9", "39005x"})
        EXPECT_FALSE(ParseDateTimeNumber(bad)) << bad;
}

// The calendar keeps wall-clock time: across the nights Berlin changes its
// clocks, the local moments the clock shows are the day counts it stores.
TEST(DateTimeNumber, BerlinClockNightsGiveTheLocalWallTime) {
    const char* previous = std::getenv("TZ");
    // Copied before setenv, which may overwrite the storage getenv points to. The pointer still
    // tells whether TZ was set at all, so an unset variable is removed again at the end.
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // localtime_r need not read TZ again by itself, hence the tzset after each change of the
    // variable. A tm counts years from 1900 and months from 0.
    const auto local = [](std::time_t utc) {
        std::tm t{};
        ::localtime_r(&utc, &t);
        return FormatDayCount(
            EncodeDayCount({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}));
    };
    constexpr std::time_t springUtc = 1774746000; // 2026-03-29 01:00 UTC: 02:00 CET becomes 03:00 CEST
    // One real minute takes the clock from 01:59 to 03:00 here, and from 02:59 back to 02:00 in
    // autumn. The day count follows the clock face: 61 minutes ahead, then 59 back.
    EXPECT_EQ(local(springUtc - 60), FormatDayCount(At(2026, 3, 29, 1, 59)));
    EXPECT_EQ(local(springUtc), FormatDayCount(At(2026, 3, 29, 3, 0)));
    constexpr std::time_t autumnUtc = 1792890000; // 2026-10-25 01:00 UTC: 03:00 CEST becomes 02:00 CET
    EXPECT_EQ(local(autumnUtc - 60), FormatDayCount(At(2026, 10, 25, 2, 59)));
    EXPECT_EQ(local(autumnUtc), FormatDayCount(At(2026, 10, 25, 2, 0)));
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

struct OccurrenceCase {
    const char* what;
    EntryLines entry;
    double moment;
    bool onDay;
    bool at;
};

// 29 December 2026 is a Tuesday.
const OccurrenceCase kOccurrences[] = {
    {"once, its day", {At(2026, 12, 29, 10, 30)}, At(2026, 12, 29, 18, 0), true, false},
    {"once, its start", {At(2026, 12, 29, 10, 30)}, At(2026, 12, 29, 10, 30), true, true},
    {"once, 0.4 s off", {At(2026, 12, 29, 10, 30)}, At(2026, 12, 29, 10, 30, 0, 400), true, true},
    {"once, 1.2 s off", {At(2026, 12, 29, 10, 30)}, At(2026, 12, 29, 10, 30, 1, 200), true, false},
    {"once, the next day", {At(2026, 12, 29, 10, 30)}, At(2026, 12, 30, 10, 30), false, false},
    {"weekly, a later Tuesday", {At(2026, 12, 29, 10, 30), "", "-1", "1"}, At(2027, 1, 12, 7, 0), true, true},
    {"weekly, a Wednesday",
     {At(2026, 12, 29, 10, 30), "", "-1", "1"},
     At(2026, 12, 30, 10, 30),
     false,
     false},
    {"weekly, a Tuesday before its start",
     {At(2026, 12, 29, 10, 30), "", "-1", "1"},
     At(2026, 12, 22, 10, 30),
     false,
     false},
    {"weekly, on Feb 29", {At(2024, 2, 22), "", "-1", "1"}, At(2024, 2, 29), true, true},
    {"monthly on the 31st, March", {At(2026, 1, 31, 9, 0), "", "-1", "2"}, At(2026, 3, 31), true, true},
    {"monthly on the 31st, February ends first",
     {At(2026, 1, 31, 9, 0), "", "-1", "2"},
     At(2026, 2, 28),
     false,
     false},
    {"monthly on the 31st, April ends first",
     {At(2026, 1, 31, 9, 0), "", "-1", "2"},
     At(2026, 4, 30),
     false,
     false},
    {"monthly, a month before its start",
     {At(2026, 1, 31, 9, 0), "", "-1", "2"},
     At(2025, 12, 31),
     false,
     false},
    {"monthly, the 1st after a month end", {At(2026, 1, 1), "", "-1", "2"}, At(2026, 3, 1), true, true},
    {"yearly on Feb 29, a leap year", {At(2024, 2, 29), "", "-1", "3"}, At(2028, 2, 29), true, true},
    {"yearly on Feb 29, Feb 28 of a common year",
     {At(2024, 2, 29), "", "-1", "3"},
     At(2025, 2, 28),
     false,
     false},
    {"yearly on Feb 29, Mar 1 of a common year",
     {At(2024, 2, 29), "", "-1", "3"},
     At(2025, 3, 1),
     false,
     false},
    {"yearly on Feb 29, a leap year before its start",
     {At(2024, 2, 29), "", "-1", "3"},
     At(2020, 2, 29),
     false,
     false},
    {"yearly, the same day of another month",
     {At(2024, 5, 10), "", "-1", "3"},
     At(2025, 6, 10),
     false,
     false},
    {"weekly at 02:30 on the spring-forward Sunday",
     {At(2026, 3, 22, 2, 30), "", "-1", "1"},
     At(2026, 3, 29, 3, 30),
     true,
     true},
    {"daily words are exact: \"01\" is no week",
     {At(2026, 12, 29), "", "-1", "01"},
     At(2027, 1, 5),
     false,
     false},
};

// A recurrence on the 31st or on 29 February gets no substitute day: months and years without that
// date are passed over.
TEST(Occurrence, EveryRecurrenceOnItsDaysAndMomentsFromItsStartOn) {
    for (const OccurrenceCase& c : kOccurrences) {
        const StringList list = Entries({c.entry});
        EXPECT_EQ(OccursOnDay(list, 0, c.moment), c.onDay) << c.what;
        EXPECT_EQ(OccursAt(list, 0, c.moment), c.at) << c.what;
    }
}

TEST(Occurrence, AnEntryWhoseStartIsNoNumberOccursNowhere) {
    StringList list = Entries({{At(2026, 12, 29)}});
    list[0] = "tomorrow";
    EXPECT_FALSE(OccursOnDay(list, 0, At(2026, 12, 29)));
    // Moment 0 is what the start would equal if a failed parse were taken as zero, so it must not
    // match either.
    EXPECT_FALSE(OccursAt(list, 0, 0));
}

// A timed entry of one hour. The last two values are the reminder flag, written as the sixth line,
// and the whole-day flag, which turns the end line into "-1".
NewCalendarEntry Timed(double start, std::string title, int recurrence = 0) {
    return {std::move(title), recurrence, "", start, start + 1.0 / 24, true, false};
}

TEST(AddEntry, ReplacesTheEntryWithTheSameStartAndTitleOnly) {
    const double start = At(2006, 10, 15, 15, 25);
    const double second = 1.0 / 86400;
    struct Case {
        const char* what;
        NewCalendarEntry second;
        std::size_t lines;
    } cases[] = {
        {"0.4 s away, same title", Timed(start + 0.4 * second, "Dentist"), 6},
        {"1.2 s away", Timed(start + 1.2 * second, "Dentist"), 12},
        {"title differs in case", Timed(start, "dentist"), 12},
        {"another title", Timed(start, "Dentist!"), 12},
    };
    for (const Case& c : cases) {
        StringList list;
        AddEntryTo(list, Timed(start, "Dentist"));
        AddEntryTo(list, c.second);
        EXPECT_EQ(list.Count(), c.lines) << c.what;
        EXPECT_EQ(list[list.Count() - 6 + 1], c.second.Title) << c.what;
    }
}

// The end is the fifth value of the struct but the third line of the entry. A whole-day entry
// writes "-1" whatever end it was given, and an empty note still takes up its line.
TEST(AddEntry, WritesTheSixLines) {
    StringList list;
    AddEntryTo(list, {"Birthday", 3, "cake", At(2006, 10, 15), At(2006, 10, 15), false, true});
    AddEntryTo(list, {"Call", 1, "", At(2006, 10, 15, 15, 25), At(2006, 10, 15, 16, 0), true, false});
    EXPECT_EQ(list.Lines(),
              (std::vector<std::string>{"39005", "Birthday", "-1", "3", "cake", "False", "39005.6423611111",
                                        "Call", "39005.6666666667", "1", "", "True"}));
}

TEST(AddEntry, LineBreaksInTitleAndNoteKeepTheSixLineLayout) {
    StringList list;
    AddEntryTo(list, {"Re: lunch\r\n tomorrow", 0, "first\nsecond\r", At(2026, 1, 5, 12), At(2026, 1, 5, 13),
                      true, false});
    AddEntryTo(list, Timed(At(2026, 1, 6, 9), "Next"));
    StringList reread;
    reread.SetText(list.Text());
    ASSERT_EQ(reread.Count(), 12u);
    // Each \r and \n becomes one blank, so "\r\n " gives three. A break left in the title would
    // add a line to the text and shift every entry after it when read back.
    EXPECT_EQ(reread[1], "Re: lunch   tomorrow");
    EXPECT_EQ(reread[4], "first second ");
    EXPECT_EQ(reread[7], "Next");
    // Replacing matches the title as it was stored.
    AddEntryTo(list, {"Re: lunch\r\n tomorrow", 0, "", At(2026, 1, 5, 12), At(2026, 1, 5, 13), true, false});
    EXPECT_EQ(list.Count(), 12u);
}

TEST(DeleteEntries, TheFirstMatchTheSeriesOrTheDay) {
    const EntryLines dentist{At(2026, 12, 29, 10), "Dentist"};
    const EntryLines weekly{At(2026, 12, 29, 8), "Standup", "46385.35", "1"};
    const EntryLines other{At(2027, 1, 12, 9), "Review"};

    StringList twice = Entries({dentist, dentist, other});
    EXPECT_TRUE(DeleteEntryFrom(twice, "Dentist", At(2026, 12, 29, 10)));
    EXPECT_EQ(twice.Count(), 12u) << "only the first of two identical entries";
    AddEntryTo(twice, Timed(At(2026, 12, 29, 10), "Dentist"));
    EXPECT_EQ(twice.Count(), 12u) << "add-or-replace removes every copy";

    StringList series = Entries({weekly, other});
    EXPECT_TRUE(DeleteEntryFrom(series, "Standup", At(2027, 1, 12, 8)))
        << "a later occurrence deletes the whole series";
    EXPECT_EQ(series.Count(), 6u);
    EXPECT_FALSE(DeleteEntryFrom(series, "Standup", At(2027, 1, 12, 8)));

    StringList day = Entries({dentist, weekly, other});
    // Only the day counts, not the time: 23:59 on 12 January covers the weekly entry of 08:00 and
    // Review at 09:00.
    EXPECT_EQ(DeleteEntriesOnDayFrom(day, At(2027, 1, 12, 23, 59)), 2u);
    EXPECT_EQ(day[1], "Dentist");

    StringList copies = Entries({other, dentist, other});
    // The first entry's six lines are the pattern, and both copies go although Dentist stands
    // between them.
    EXPECT_EQ(DeleteIdenticalEntriesFrom(copies,
                                         {copies[0], copies[1], copies[2], copies[3], copies[4], copies[5]}),
              2u);
    EXPECT_EQ(copies.Count(), 6u);
}

TEST(DeleteEntries, LinesAfterTheLastCompleteEntryAreNoEntry) {
    StringList list = Entries({{At(2026, 12, 29), "Kept"}});
    // These two lines make no entry, even though the first is a start on the day being deleted.
    // They are not counted and stay in the list.
    list.Add(FormatDayCount(At(2026, 12, 29)));
    list.Add("Half");
    EXPECT_EQ(DeleteEntriesOnDayFrom(list, At(2026, 12, 29)), 1u);
    EXPECT_EQ(list.Count(), 2u);
}

class CalendarFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserFolder = dir_.path() + "/";
        CalendarEntries.Clear();
        SetCalendarClock([] { return At(2026, 12, 29, 9, 0); });
    }
    void TearDown() override {
        SetCalendarClock({});
        // A refresh callback may hold references to a test's local variables, as the one counting
        // calls does, so it must not outlive the test.
        SetCalendarRefresh({});
        CalendarEntries.Clear();
        PendingReminders.clear();
    }
    TempDir dir_;
};

TEST_F(CalendarFileTest, AnOperationRefreshesRebuildsTheRemindersAndSavesTheWholeList) {
    int refreshed = 0;
    SetCalendarRefresh([&] { ++refreshed; });
    AddCalendarEntry({"Birthday", 3, "", At(2006, 10, 15), At(2006, 10, 15), false, true});
    AddCalendarEntry({"Today", 0, "", At(2026, 12, 29, 15, 25), At(2026, 12, 29, 16), true, false});
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(dir_.read("Calendar.dat"), "39005\r\nBirthday\r\n-1\r\n3\r\n\r\nFalse\r\n46385."
                                         "6423611111\r\nToday\r\n46385.6666666667\r\n0\r\n\r\n"
                                         "True\r\n");
    // Birthday gives no reminder: its flag is off and its day is in October. The false for Today
    // says that it is not a whole-day entry.
    EXPECT_EQ(PendingReminders, (std::vector<PendingReminder>{{"46385.6423611111", "Today", false}}));
    EXPECT_EQ(ReminderDate, At(2026, 12, 29, 9, 0));

    DeleteEntriesOnDay(At(2026, 12, 29));
    EXPECT_EQ(dir_.read("Calendar.dat"), "39005\r\nBirthday\r\n-1\r\n3\r\n\r\nFalse\r\n");
    EXPECT_EQ(LoadCalendarEntries(), "");
    EXPECT_EQ(CalendarEntries.Count(), 6u);
}

TEST_F(CalendarFileTest, AnAbsentFileIsAnEmptyCalendar) {
    // The leftover line shows that loading empties the list even without a file, and that an
    // absent file is not reported as an error.
    CalendarEntries.Add("left over");
    EXPECT_EQ(LoadCalendarEntries(), "");
    EXPECT_TRUE(CalendarEntries.Empty());
}

TEST_F(CalendarFileTest, ATruncatedFileKeepsItsEntriesAndLaterOnesInPlace) {
    // The file ends after two of the second entry's six lines. Loading fills them up, with "-1"
    // for the end, so 8 lines become 12 and the entry added later starts at 12. Without that it
    // would start at 8, out of step with the six-line layout.
    dir_.write("Calendar.dat", "46385.5\r\nLunch\r\n46385.55\r\n0\r\n\r\nTrue\r\n46386\r\nCut off\r\n");
    const std::string report = LoadCalendarEntries();
    EXPECT_NE(report.find("incomplete"), std::string::npos) << report;
    ASSERT_EQ(CalendarEntries.Count(), 12u);
    EXPECT_EQ(CalendarEntries[7], "Cut off");
    EXPECT_EQ(CalendarEntries[8], "-1");
    AddCalendarEntry(Timed(At(2026, 12, 31, 10), "Added"));
    EXPECT_TRUE(OccursOnDay(CalendarEntries, 6, At(2026, 12, 30))) << "the cut entry, whole-day";
    EXPECT_TRUE(OccursOnDay(CalendarEntries, 12, At(2026, 12, 31)));
    EXPECT_NE(dir_.read("Calendar.dat").find("Lunch\r\n"), std::string::npos);
}

TEST_F(CalendarFileTest, ABadStartIsReportedAndKeptWhileTheRestWorks) {
    dir_.write("Calendar.dat",
               "soon\r\nBroken\r\n-1\r\n0\r\n\r\nTrue\r\n46385\r\nFine\r\n-1\r\n0\r\n\r\nTrue\r\n");
    // The report counts entries from 1 and quotes the text it could not read. Building reminders
    // and deleting a day pass the entry by, and saving keeps its six lines as they were.
    const std::string report = LoadCalendarEntries();
    EXPECT_NE(report.find("Entry 1"), std::string::npos) << report;
    EXPECT_NE(report.find("'soon'"), std::string::npos) << report;
    BuildTodayReminders(At(2026, 12, 29, 9));
    EXPECT_EQ(PendingReminders, (std::vector<PendingReminder>{{"46385", "Fine", true}}));
    DeleteEntriesOnDay(At(2026, 12, 29));
    EXPECT_EQ(dir_.read("Calendar.dat"), "soon\r\nBroken\r\n-1\r\n0\r\n\r\nTrue\r\n");
}

TEST_F(CalendarFileTest, AFailedSaveThrowsAndTheListKeepsTheChange) {
    dir_.write("blocker", "a file, no folder");
    // No file can be created below an ordinary file, so the save is sure to fail. The entry is in
    // the list by then, and the exception does not take it out again.
    UserFolder = dir_.file("blocker") + "/";
    EXPECT_ANY_THROW(AddCalendarEntry(Timed(At(2026, 12, 29, 10), "Kept in memory")));
    EXPECT_EQ(CalendarEntries.Count(), 6u);
}

} // namespace
} // namespace zora::test
