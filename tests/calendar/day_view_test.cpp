/*
 * Checks how calendar entries turn into the lines of one day and the items of one month. Entries
 * builds a list of entries, BuildDayView or BuildMonthItems picks out those that occur in the
 * asked period, and the results are compared in sequence, because their order is part of what is
 * tested.
 */
#include "calendar/day_view.h"
#include "tests/calendar/calendar_fixture.h"

#include <gtest/gtest.h>

namespace zora::test {
namespace {

// Flattens hour lines and entry lines into one list; the two blanks in front of a title keep an
// entry apart from an hour line with the same text.
std::vector<std::string> Texts(const DayView& view) {
    std::vector<std::string> texts;
    for (const DayLine& l : view.Lines)
        texts.push_back(l.IsHour ? HourLineText(l.Hour) : "  " + l.Entry.TitleLine);
    return texts;
}

TEST(DayView, HourLinesWithTheirEntriesLaterFileEntriesFirstAmongEqualMinutes) {
    // The weekly entry of the 22nd comes round again on the 29th. The two 14:05 entries differ in
    // their seconds, 10 and 50, which do not count for the order: the one later in the list goes
    // first.
    const StringList entries = Entries({
        {At(2026, 12, 29, 14, 5, 10), "First of 14:05", "46385.6"},
        {At(2026, 12, 29, 14, 30), "Meeting 10:00", "46385.7"},
        {At(2026, 12, 29, 14, 5, 50), "Second of 14:05", "46385.6"},
        {At(2026, 12, 29), "Whole day", "-1"},
        {At(2026, 12, 22, 0, 10), "Weekly", "46378.1", "1"},
        {At(2026, 12, 30, 14), "Tomorrow", "46386.6"},
        {At(2026, 12, 28), "Yesterday"},
    });
    const DayView view = BuildDayView(entries, At(2026, 12, 29, 17));
    ASSERT_EQ(view.WholeDay.size(), 1u);
    EXPECT_EQ(view.WholeDay[0].TitleLine, "Whole day");
    std::vector<std::string> expected;
    for (int h = 0; h < 24; ++h) {
        expected.push_back(HourLineText(h));
        if (h == 0) expected.push_back("  Weekly");
        if (h == 14)
            expected.insert(expected.end(), {"  Second of 14:05", "  First of 14:05", "  Meeting 10:00"});
    }
    EXPECT_EQ(Texts(view), expected);
    // A title that ends like an hour line is still an entry line of its hour.
    const DayLine& meeting = view.Lines[18];
    // Index 18 follows from the lines before it: hours 0 to 14 give 15, "Weekly" one and the two
    // 14:05 entries two.
    EXPECT_FALSE(meeting.IsHour);
    EXPECT_EQ(meeting.Hour, 14);
    EXPECT_EQ(meeting.Entry.StartLine, FormatDayCount(At(2026, 12, 29, 14, 30)));
}

TEST(MonthItems, OneItemPerDayOfOccurrenceOrderedByMinute) {
    const StringList entries = Entries({
        {At(2026, 2, 3, 9), "Tuesdays", "46056.4", "1"},
        {At(2026, 2, 10, 8), "Early", "46063.4"},
        {At(2026, 2, 10), "Whole day", "-1"},
        {At(2026, 1, 31), "Monthly 31st", "-1", "2"},
        {At(2026, 3, 3, 9), "March", "46084.4"},
    });
    // The 14th merely selects February. The weekly entry yields four items, on the 3rd, 10th, 17th
    // and 24th, and the monthly one yields none because February has no 31st.
    const StringList items = BuildMonthItems(entries, At(2026, 2, 14));
    std::vector<std::string> got;
    for (std::size_t i = 0; i < items.Count(); i += 3)
        got.push_back(items[i] + " " + items[i + 1]);
    // Insertion by minute over the whole month: whole-day (minute 0) first,
    // then 08:00, then the 09:00 items, the later day first among equals.
    EXPECT_EQ(got, (std::vector<std::string>{"46063 Whole day", "46063 Early", "46077 Tuesdays",
                                             "46070 Tuesdays", "46063 Tuesdays", "46056 Tuesdays"}));
    // The third line of an item is the start line of its entry, so a whole-day entry has no
    // fraction there.
    EXPECT_EQ(items[2], "46063");
    EXPECT_EQ(items[5], FormatDayCount(At(2026, 2, 10, 8)));
}

} // namespace
} // namespace zora::test
