/*
 * Compares the readers for number and date lines with std::from_chars over a large set of texts,
 * some fixed and some random. A text is read twice, once plain and once encoded under a key, and
 * both ways must agree with from_chars on whether it is valid and on the value. Reading under a
 * key depends on the global LoginPassword, which is set just for those calls and cleared before
 * the plain date is read.
 */
#include "core/core_globals.h"
#include "core/day_count.h"
#include "store/index_lines.h"

#include <bit>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Number and date lines are read by hand, under a key decoded as they are
// read; from_chars is what they must agree with, on texts of digits, signs,
// points and junk of every length, and on the edges of the ranges.
std::vector<std::string> NumberLikeTexts() {
    std::vector<std::string> texts = {"",
                                      "-",
                                      "0",
                                      "-0",
                                      "007",
                                      "+1",
                                      " 1",
                                      "1 ",
                                      "1a",
                                      "9223372036854775807",
                                      "9223372036854775808",
                                      "-9223372036854775808",
                                      "-9223372036854775809",
                                      "18446744073709551615",
                                      "18446744073709551616",
                                      "99999999999999999999",
                                      "000000000000000000000000001",
                                      "45000.0012268519",
                                      "45000.5",
                                      "-1.5",
                                      "1.",
                                      ".5",
                                      "1e5",
                                      "1.5.3",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "2958465.99999999",
                                      "inf",
                                      "nan"};
    // The fixed seed makes the random texts the same on each run.
    std::mt19937 rng(3);
    for (int i = 0; i < 20000; ++i) {
        std::string text = rng() % 4 == 0 ? "-" : "";
        const std::size_t length = rng() % 24;
        // Of the 33 characters 28 are digits, so many texts are numbers or nearly so, while the
        // other five bring in points, signs, exponents, blanks and junk. Lengths run from 0 to 23,
        // enough to pass the 19 digits of the largest 64-bit value.
        for (std::size_t k = 0; k < length; ++k)
            text += "0123456789012345678901234567.-e x"[rng() % 33];
        texts.push_back(text);
    }
    for (int i = 0; i < 5000; ++i) // what the index itself writes
        texts.push_back(FormatDayCount(static_cast<double>(rng()) / 1000.0 + (rng() % 1000) / 7.0));
    return texts;
}

TEST(IndexLines, NumbersAndDatesReadAsFromCharsReadsThem) {
    for (const std::string& text : NumberLikeTexts()) {
        SCOPED_TRACE("'" + text + "'");
        const char* const end = text.data() + text.size();
        std::int64_t want = 0;
        const auto number = std::from_chars(text.data(), end, want);
        // The whole text has to be used up. For "1a" from_chars succeeds with 1 but stops at the
        // "a", so the line must be refused; "+1" fails at once, as from_chars takes no plus sign.
        const bool numberReads = !text.empty() && number.ec == std::errc() && number.ptr == end;
        std::int64_t got = 0;
        ASSERT_EQ(TryParseIndexNumber(text, got), numberReads);
        if (numberReads) ASSERT_EQ(got, want);
        // EncodeStoreLine and the keyed readers both work from this global, so it has to be set
        // before the text is encoded and stay unchanged until the line is read.
        LoginPassword = "number key"; // the same decoded as they are read
        // Cleared so that the value from the plain read can't pass for the result of the keyed
        // one.
        got = 0;
        ASSERT_EQ(TryParseStoreNumber(EncodeStoreLine(text), got), numberReads);
        if (numberReads) ASSERT_EQ(got, want);
        double keyedDate = 0;
        const bool keyedDateReads = TryParseStoreDate(EncodeStoreLine(text), keyedDate);
        LoginPassword.clear();

        double wantDate = 0;
        // The general format also accepts "1e5", "inf" and "nan", so for a date the parse alone
        // isn't enough: InCalendar has the last word on whether the value may stand.
        const auto date = std::from_chars(text.data(), end, wantDate, std::chars_format::general);
        const bool dateReads =
            !text.empty() && date.ec == std::errc() && date.ptr == end && InCalendar(wantDate);
        double gotDate = 0;
        ASSERT_EQ(TryParseIndexDate(text, gotDate), dateReads);
        ASSERT_EQ(keyedDateReads, dateReads);
        if (dateReads) {
            // Comparing the bits asks for exactly the same double. An ordinary comparison would
            // treat 0 and -0 as equal and hide a lost sign.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(gotDate), std::bit_cast<std::uint64_t>(wantDate));
            ASSERT_EQ(std::bit_cast<std::uint64_t>(keyedDate), std::bit_cast<std::uint64_t>(wantDate));
        }
    }
}

} // namespace
} // namespace zora
