/*
 * Checks the conversion between calendar fields and a day count whose day 0 is 30 December 1899,
 * in both directions and at its edges: dates before day 0, the last millisecond of a day, and
 * fractions that round up to midnight. The current time is compared with the C library's local
 * time. The text form is tested as a pair: what the formatter writes must be accepted by the
 * check, and what the check accepts must be what the formatter writes.
 */
#include "core/day_count.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(DayCount, KnownDays) {
    struct Case {
        double dayCount;
        CalendarTime time;
    };
    // The whole part picks the day and the fraction adds time to it, even below zero: -1.25 is day
    // -1, 29 December, plus 0.25 * 24 = 6 hours, so it lies later than -1.
    const Case cases[] = {
        {0, {1899, 12, 30}},
        {1, {1899, 12, 31}},
        {2, {1900, 1, 1}},
        {60, {1900, 2, 28}}, // no 29 February 1900
        {61, {1900, 3, 1}},
        {36526, {2000, 1, 1}},
        {36585, {2000, 2, 29}},
        {39146, {2007, 3, 5}},
        {0.5, {1899, 12, 30, 12}},
        {39146.75, {2007, 3, 5, 18}},
        {-1, {1899, 12, 29}},
        {-1.25, {1899, 12, 29, 6}}, // before day 0 the fraction still counts from
                                    // midnight
        {-693593, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeDayCount(c.dayCount), c.time) << c.dayCount;
        // Exact comparison of doubles works here because the fractions used, 0.25, 0.5 and 0.75,
        // have exact binary forms.
        EXPECT_EQ(EncodeDayCount(c.time), c.dayCount) << c.dayCount;
    }
}

TEST(DayCount, RoundTripsToTheMillisecond) {
    // Times in the last millisecond of a day are the hard ones: a rounding error upwards would
    // move the date as well.
    const CalendarTime times[] = {
        {2007, 3, 5, 14, 5, 9, 0},      {2024, 2, 29, 23, 59, 59, 999},  {1970, 1, 1, 0, 0, 0, 1},
        {2100, 12, 31, 12, 30, 0, 500}, {1899, 12, 29, 23, 59, 59, 999}, {1850, 6, 15, 8, 0, 0, 250},
    };
    for (const auto& t : times) {
        const CalendarTime back = DecodeDayCount(EncodeDayCount(t));
        EXPECT_EQ(back, t) << t.Year << "-" << t.Month << "-" << t.Day << " " << t.Hour << ":" << t.Minute
                           << ":" << t.Second << "." << t.Millisecond;
    }
}

TEST(DayCount, FractionJustBelowMidnightRoundsToNextDay) {
    // The missing 1e-10 of a day is under 0.01 ms, so the time rounds to 24:00 and has to carry
    // into the date. For -1.9999999999 the day is -1, and the carry leads to day 0, not to day -2.
    EXPECT_EQ(DecodeDayCount(39146.9999999999), (CalendarTime{2007, 3, 6}));
    EXPECT_EQ(DecodeDayCount(-1.9999999999), (CalendarTime{1899, 12, 30}));
}

TEST(DayCount, NowIsLocalTime) {
    const std::time_t before = std::time(nullptr);
    const CalendarTime now = DecodeDayCount(NowDayCount());
    std::tm local{};
    ::localtime_r(&before, &local);
    // Milliseconds stay out of both sides, as std::time gives whole seconds. With them, the gap
    // would not compare like with like.
    const CalendarTime expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour,        local.tm_min,     local.tm_sec};
    // Within a few seconds of the clock read before it.
    const double gap = EncodeDayCount({now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second}) -
                       EncodeDayCount(expected);
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap * 86400, 5);
}

// A text taken as written by FormatDayCount must be what it writes for the
// value the text reads as; and what it writes is taken so.
TEST(DayCount, ATextTakenAsWrittenIsWhatFormattingWrites) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(6);
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "00",
                                      "45000",
                                      "45000.",
                                      ".5",
                                      "45000.50",
                                      "045000.5",
                                      "0.0001",
                                      "0.00001",
                                      "0.000123456789012345",
                                      "123456789012345",
                                      "1234567890123456",
                                      "45000.0012268519",
                                      "45000.00122685185",
                                      "1e5",
                                      "-1.5",
                                      "2958465.99999999",
                                      "-693593"};
    for (int i = 0; i < 20000; ++i) {
        std::string text = rng() % 5 == 0 ? "-" : "";
        // Up to 17 characters are drawn from twelve, with zero in there twice, which makes leading
        // and trailing zeros more frequent.
        for (std::size_t k = rng() % 18; k-- > 0;)
            text += "0123456789.0"[rng() % 12];
        texts.push_back(text);
        const double value = (static_cast<double>(rng()) - 2147483648.0) / (1 + rng() % 100000);
        // Values outside the calendar are skipped before formatting. The others supply texts that
        // the formatter wrote itself.
        if (InCalendar(value)) texts.push_back(FormatDayCount(value));
    }
    int taken = 0;
    for (const std::string& text : texts) {
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must span the whole text: "45000x" would parse, but end would stop before the
        // x.
        const bool reads = !text.empty() && ec == std::errc() && end == text.data() + text.size();
        if (!WrittenAsDayCount(text)) continue;
        ++taken;
        ASSERT_TRUE(reads) << text;
        EXPECT_EQ(FormatDayCount(value), text);
    }
    for (const double value : {0.0, -0.0, 45000.5, 39806.6132719444, 0.0001, -693593.25, 2958465.5})
        EXPECT_TRUE(WrittenAsDayCount(FormatDayCount(value))) << FormatDayCount(value);
    // Refused texts are skipped above, so a check that refused everything would pass the loop.
    // This lower bound rules that out.
    EXPECT_GT(taken, 15000);
}

} // namespace
} // namespace zora
