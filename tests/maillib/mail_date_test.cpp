/*
 * Checks how the date text of mail headers becomes a day count and how that count is moved to
 * local time. The tables pair input text with the civil time that Show prints, so the expected
 * values stay readable, while At builds counts from fields for the comparison test. The parsing
 * test looks at both the result and the text left over, since the zone is not applied at that
 * stage. The local time tests fix TZ before converting, because their results depend on the zone
 * of the process.
 */
#include "maillib/mail_date.h"
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace zora {
namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDayCount({y, mo, d, h, mi, s});
}

// Zero stands for text that could not be read, so it is printed as "0" and cannot be mistaken for
// a date.
std::string Show(TDateTime t) {
    if (t == 0) return "0";
    const CalendarTime f = DecodeDayCount(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                  f.Second);
    return buf;
}

TEST(MailDate, ReadsTheDateForms) {
    struct Case {
        std::string text, date, zone;
    };
    // The zone stays in the text and does not shift the time. Two-digit years split between 79 and
    // 80: 79 gives 2079, 80 gives 1980.
    const Case cases[] = {
        {"Fri, 7 Sep 2001 10:20:30 +0200", "2001-09-07 10:20:30", "+0200"},
        {"Fri,7 Sep 2001 10:20:30 +0200", "2001-09-07 10:20:30", "+0200"},
        {"Fri, Sep 7 2001 10:20:30 +0200", "2001-09-07 10:20:30", "+0200"},
        {"  7 Sep 2001 10:20:30 +0200 (CEST)", "2001-09-07 10:20:30", "+0200 (CEST)"},
        {"07-Sep-01 10:20:30 GMT", "2001-09-07 10:20:30", "GMT"},
        {"Tue Sep 7 10:00:00 2001", "2001-09-07 10:00:00", ""},
        {"7 Sep 2001 12:15:00 AM", "2001-09-07 00:15:00", ""},
        {"7 Sep 2001 1:15 PM", "2001-09-07 13:15:00", ""},
        {"1 Jan 79 00:00:00", "2079-01-01 00:00:00", ""},
        {"1 Jan 80 00:00:00", "1980-01-01 00:00:00", ""},
        {"1 jan 2003", "2003-01-01 00:00:00", ""},
        {"", "0", ""},
        {"no date at all", "0", ""},
        {"32 Jan 2001 10:00:00", "0", ""},
        {"7 Sep 2001 25:00:00", "0", ""},
        {"7 Foo 2001", "0", ""},
    };
    for (const Case& c : cases) {
        // Parsing cuts the text down to its zone part, so it works on a copy.
        std::string text = c.text;
        EXPECT_EQ(Show(RawStrInternetToDateTime(text)), c.date) << c.text;
        // What a failed parse leaves in the text is not pinned down.
        if (c.date != "0") {
            EXPECT_EQ(text, c.zone) << c.text;
        }
    }
}

TEST(MailDate, ZoneOffsets) {
    // Offsets are fractions of a day: +0200 is 2/24, -0130 is -1.5/24.
    EXPECT_DOUBLE_EQ(GmtOffsetStrToDateTime(" +0200"), 2.0 / 24);
    EXPECT_DOUBLE_EQ(GmtOffsetStrToDateTime("-0130"), -1.5 / 24);
    EXPECT_DOUBLE_EQ(GmtOffsetStrToDateTime("GMT"), 0);
    // A malformed offset gives 0, just as GMT does, so the result alone cannot tell them apart.
    EXPECT_DOUBLE_EQ(GmtOffsetStrToDateTime("+02"), 0);
    EXPECT_DOUBLE_EQ(GmtOffsetStrToDateTime("+xx00"), 0);
}

TEST(MailDate, LocalTimeUnderUtc) {
    const test::ScopedEnv utc("TZ", "UTC");
    struct Case {
        std::string text, local;
    };
    // Under UTC only the sender's offset counts: 10:00:00 -0130 becomes 11:30:00, and 01:00 +0200
    // on New Year's Day falls into the year before.
    const Case cases[] = {
        {"Fri, 7 Sep 2001 10:20:30 +0200", "2001-09-07 08:20:30"},
        {"Fri,7 Sep 2001 10:20:30 +0200", "2001-09-07 08:20:30"},
        {"Fri, Sep 7 2001 10:20:30 +0200", "2001-09-07 08:20:30"},
        {"Fri, 7 Sep 2001 10:00:00 -0130", "2001-09-07 11:30:00"},
        {"07-Sep-01 10:20:30 GMT", "2001-09-07 10:20:30"},
        {"Fri, 7 Sep 2001 10:20:30 EST", "2001-09-07 15:20:30"},
        {"Fri, 7 Sep 2001 10:20:30 PDT", "2001-09-07 17:20:30"},
        {"Sat, 1 Jan 2000 01:00:00 +0200", "1999-12-31 23:00:00"},
        {"", "0"},
        {"not a date", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(GMTToLocalDateTime(c.text)), c.local) << c.text;
}

TEST(MailDate, LocalTimeUsesTheOffsetOfTheDateItself) {
    // Whatever the season now, a summer date gets summer time and a winter
    // date winter time.
    const test::ScopedEnv berlin("TZ", "Europe/Berlin");
    // 10:20:30 +0200 is 08:20:30 GMT, and summer time adds the two hours back.
    EXPECT_EQ(Show(GMTToLocalDateTime("Fri, 7 Sep 2001 10:20:30 +0200")), "2001-09-07 10:20:30");
    EXPECT_EQ(Show(GMTToLocalDateTime("Mon, 15 Jan 2001 10:00:00 +0000")), "2001-01-15 11:00:00");
    // The last second of winter time; one second later the clock jumps from 01:59:59 to 03:00:00.
    EXPECT_EQ(Show(GMTToLocalDateTime("Sun, 25 Mar 2001 00:59:59 +0000")), "2001-03-25 01:59:59");
    EXPECT_EQ(Show(GMTToLocalDateTime("Sun, 25 Mar 2001 01:00:00 +0000")), "2001-03-25 03:00:00");
}

TEST(MailDate, CompareDateTimeGivesTheFirstDifference) {
    EXPECT_EQ(CompareDateTime(At(2001, 9, 7, 10), At(2001, 9, 7, 10)), 0);
    EXPECT_EQ(CompareDateTime(At(2003, 1, 1), At(2001, 12, 31)), 2);
    // The month decides before the day is looked at: 1 - 3 is -2, although day 31 is greater than
    // day 1.
    EXPECT_EQ(CompareDateTime(At(2001, 1, 31), At(2001, 3, 1)), -2);
    EXPECT_EQ(CompareDateTime(At(2001, 1, 1, 5, 10), At(2001, 1, 1, 5, 3)), 7);
    EXPECT_EQ(CompareDateTime(At(2001, 1, 1, 0, 0, 1), At(2001, 1, 1, 0, 0, 59)), -58);
}

} // namespace
} // namespace zora
