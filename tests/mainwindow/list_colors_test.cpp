/*
 * Checks how LookOfRow turns a row's image, priority and age into one look, taken from the first
 * matching category of the colour settings. The categories get different font numbers, so the
 * number that comes back names the winner. Rows are dated back from a fixed moment, which keeps
 * the results independent of the clock. Two tables go through the order and the age limits, and a
 * last test checks that styles and background follow the same winner.
 */
#include "mainwindow/list_colors.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Row subtracts the age from this day count, so an age of 30 gives the date 39970.5.
constexpr double kNow = 40000.5;

// Each category's font colour is its place in the order, so the winner shows.
Settings NumberedCategories() {
    Settings s;
    s.ListColorNewMessageFont = 1;
    s.ListColorAnsweredMessageFont = 2;
    s.ListColorLowestPriorityFont = 3;
    s.ListColorLowPriorityFont = 4;
    s.ListColorHighPriorityFont = 5;
    s.ListColorHighestPriorityFont = 6;
    s.ListColorOlder30DaysFont = 7;
    s.ListColorOlder15DaysFont = 8;
    s.ListColorOlder5DaysFont = 9;
    s.ListColorReadMessageFont = 10;
    s.ListStyleNewMessage1 = false;
    return s;
}

MessageRow Row(int image, long priority, double ageDays) {
    MessageRow r;
    r.Image = image;
    r.PriorityImage = PriorityImageOf(priority);
    r.Date = kNow - ageDays;
    return r;
}

// An unread row of priority 5 that is 40 days old fits several categories: new wins with 1, but
// when new is kept to incoming folders and this is not one, highest priority takes it with 6,
// ahead of age. An unread row that nothing else claims ends in the read category, 10.
TEST(ListColors, TheFirstCategoryThatHoldsAndIsNotKeptToIncomingFoldersWins) {
    const struct {
        const char* row;
        MessageRow message;
        bool newOnlyInInbox;
        bool readOnlyInInbox;
        bool inbox;
        int font; // 0: the window's own colours
    } cases[] = {
        {"unread, highest priority", Row(UnreadImage, 5, 40), false, false, false, 1},
        {"unread, new kept to incoming folders, elsewhere", Row(UnreadImage, 5, 40), true, false, false, 6},
        {"unread, new kept to incoming folders, in one", Row(UnreadImage, 5, 40), true, false, true, 1},
        {"unread, nothing else, new kept to incoming folders", Row(UnreadImage, 3, 0), true, false, false,
         10},
        {"answered, lowest priority", Row(AnsweredImage, 1, 0), false, false, false, 2},
        {"lowest priority", Row(ReadImage, 1, 40), false, false, false, 3},
        {"low priority", Row(ReadImage, 2, 0), false, false, false, 4},
        {"high priority", Row(ReadImage, 4, 0), false, false, false, 5},
        {"31 days", Row(ReadImage, 3, 31), false, false, false, 7},
        {"exactly 30 days", Row(ReadImage, 3, 30), false, false, false, 8},
        {"16 days", Row(ReadImage, 3, 16), false, false, false, 8},
        {"6 days", Row(ReadImage, 3, 6), false, false, false, 9},
        {"5 days and a half", Row(ReadImage, 3, 5.5), false, false, false, 10},
        {"read, read kept to incoming folders, elsewhere", Row(ReadImage, 3, 0), false, true, false, 0},
        {"read, read kept to incoming folders, in one", Row(ReadImage, 3, 0), false, true, true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Settings s = NumberedCategories();
        s.ListStyleNewMessage4 = c.newOnlyInInbox;
        s.ListStyleReadMessage4 = c.readOnlyInInbox;
        const RowLook look = LookOfRow(c.message, s, c.inbox, kNow);
        EXPECT_EQ(look.Styled, c.font != 0);
        // Font 0 in the table means that no category took the row, so only Styled is checked then.
        if (c.font != 0) EXPECT_EQ(look.Font, c.font);
    }
}

// Age counts whole days between the stored date and now, not calendar days.
TEST(ListColors, AgeIsCountedInWholeDays) {
    const double now = 40000 + 1.0 / 1440; // 00:01
    const struct {
        const char* what;
        double date;
        int font;
    } cases[] = {
        {"23:59, six calendar days before", 40000 - 6 + 1439.0 / 1440, 10}, // 5 days and 2 minutes
        {"00:01, six days before", 40000 - 6 + 1.0 / 1440, 9},
        {"23:59 yesterday", 40000 - 1.0 / 1440, 10},
        {"00:01 today", now, 10},
        {"in the future", now + 3, 10},
    };
    for (const auto& c : cases) {
        MessageRow r = Row(ReadImage, 3, 0);
        // Replaces the date Row derived from kNow, as this test has its own now. Five whole days
        // still give 10; six give 9.
        r.Date = c.date;
        EXPECT_EQ(LookOfRow(r, NumberedCategories(), false, now).Font, c.font) << c.what;
    }
}

// Both rows are 40 days old, but the first also has the highest priority, which comes earlier in
// the order, so nothing of the 30-day category may be mixed into its look.
TEST(ListColors, TheWinnersOwnStylesAndBackgroundAreTaken) {
    Settings s = NumberedCategories();
    s.ListColorHighestPriorityBack = 66;
    s.ListStyleHighestPriority3 = true; // strike-out of its own, not the 30-day category's
    s.ListStyleOlder30Days1 = true;
    s.ListStyleOlder30Days2 = true;
    const RowLook highest = LookOfRow(Row(ReadImage, 5, 40), s, false, kNow);
    EXPECT_EQ(highest.Back, 66);
    EXPECT_FALSE(highest.Bold);
    EXPECT_FALSE(highest.Underline);
    EXPECT_TRUE(highest.StrikeOut);
    const RowLook old = LookOfRow(Row(ReadImage, 3, 40), s, false, kNow);
    EXPECT_TRUE(old.Bold);
    EXPECT_TRUE(old.Underline);
    EXPECT_FALSE(old.StrikeOut);
}

} // namespace
} // namespace zora
