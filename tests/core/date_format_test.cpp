/*
 * Fixed calendar values are turned into day counts and their formatted text is compared with
 * literals. The name prefix built from the clock has no fixed answer, so the clock is read before
 * and after it and the parsed number must lie between the two readings.
 */
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/text_helpers.h"

#include <charconv>
#include <regex>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(FormatDateByOption, OrderOfTheDateFormatIndex) {
    const double date = EncodeDayCount({2007, 3, 5, 23, 59, 0});
    struct Case {
        int index;
        const char* expected;
    };
    // Index 3 and -1 have no order of their own and must give the month-first form of index 0.
    for (const Case c :
         {Case{0, "03.05.2007"}, {1, "05.03.2007"}, {2, "2007.03.05"}, {3, "03.05.2007"}, {-1, "03.05.2007"}})
        EXPECT_EQ(FormatDateByOption(date, c.index), c.expected) << c.index;
    EXPECT_EQ(FormatDateByOption(EncodeDayCount({2011, 12, 24})), "12.24.2011") << "first-start setting";
}

TEST(FormatDateTimeByOption, DateCommaTimeOfDay) {
    // The tests run in the C locale, whose time format is HH:MM:SS.
    const double when = EncodeDayCount({2007, 3, 5, 14, 5, 9, 400});
    EXPECT_EQ(FormatDateTimeByOption(when, 1), "05.03.2007, 14:05:09");
    EXPECT_EQ(FormatDateTimeByOption(when, 2), "2007.03.05, 14:05:09");
    EXPECT_EQ(FormatDateTimeByOption(EncodeDayCount({2000, 1, 1})), "01.01.2000, 00:00:00");
}

TEST(DateTimeNamePrefix, DayCountOfNowThenDash) {
    const double before = NowDayCount();
    const std::string prefix = DateTimeNamePrefix();
    const double after = NowDayCount();
    ASSERT_TRUE(std::regex_match(prefix, std::regex(R"([0-9]{5}(\.[0-9]{1,10})?-)"))) << prefix;
    double value = 0;
    // size() - 1 keeps the dash out of the parse. The slack of 1e-9 days, about 0.09 ms, covers
    // the rounding to at most ten decimals.
    std::from_chars(prefix.data(), prefix.data() + prefix.size() - 1, value);
    EXPECT_GE(value, before - 1e-9);
    EXPECT_LE(value, after + 1e-9);
}

TEST(DateTimeNamePrefix, TextAfterDashGivesBackTheRest) {
    // The id holds dashes itself, so the cut must come at the first one.
    const std::string messageId = "<part-1-of-2@mail.example.com>";
    EXPECT_EQ(TextAfterDash(DateTimeNamePrefix() + messageId), messageId);
}

} // namespace
} // namespace zora
