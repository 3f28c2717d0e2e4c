/*
 * Covers small, independent string and number helpers, mostly with tables of inputs and expected
 * results. The rows concentrate on the edges: empty strings, overlapping matches, matches at the
 * very end and embedded NUL characters. RemoveDuplicateLines and BlankControlChars change their
 * argument in place, so their tests look at the argument afterwards.
 */
#include "core/text_helpers.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(CountOccurrences, NonOverlappingLeftToRight) {
    struct Case {
        std::string substring, text;
        int expected;
    };
    // The search resumes behind a match, so aa is found once in aaa: the match at 0 uses up
    // positions 0 and 1, and one letter is left. An empty substring counts as 0 and does not match
    // everywhere.
    const Case cases[] = {
        {"ab", "ababab", 3}, {"aa", "aaa", 1}, {"aa", "aaaa", 2}, {"", "abc", 0},
        {"x", "", 0},        {"abc", "ab", 0}, {"A", "aAa", 1},   {"free", "Free FREE free", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountOccurrences(c.substring, c.text), c.expected) << c.substring;
}

TEST(ReplaceText, EveryOccurrenceOnceLeftToRight) {
    struct Case {
        std::string text, oldText, newText, expected;
    };
    // An empty search text leaves the input as it is. In aaa the first two letters become b and
    // the third stays, which gives ba.
    const Case cases[] = {
        {"abc", "c", "x", "abx"}, // an occurrence at the very end is replaced
        {"abc", "abc", "", ""},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"aaa", "aa", "b", "ba"},
        {"abab", "ab", "ba", "baba"}, // replaced text is not scanned again
        {"a", "a", "aa", "aa"},
        {"ABC", "b", "x", "ABC"}, // case-sensitive
        {"[%Name%] and [%Name%] ", "[%Name%]", "Ann", "Ann and Ann "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceText(c.text, c.oldText, c.newText), c.expected) << c.text << " / " << c.oldText;
}

TEST(TextBetweenQuotes, QuotedPartWithoutTrailingBlanks) {
    struct Case {
        std::string text, expected;
    };
    // The part runs from the first quote to the next one, or to the end of the text if there is
    // none. Trimming stops at the first character, so three blanks shrink to one and not to
    // nothing.
    const Case cases[] = {
        {"\"Ann Smith  \" <ann@example.com>", "Ann Smith"},
        {"\" \" <x@example.com>", " "}, // never the first character
        {"\"   \"", " "},
        {"\"\"", ""},
        {"ann@example.com", ""}, // no quote
        {"\"open to the end  ", "open to the end"},
        {"x\"a\"b\"c\"", "a"},
        {"\"  lead\"", "  lead"}, // leading blanks stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextBetweenQuotes(c.text), c.expected) << c.text;
}

TEST(RemoveChar, EveryOccurrence) {
    EXPECT_EQ(RemoveChar("a-b--c-", '-'), "abc");
    EXPECT_EQ(RemoveChar("---", '-'), "");
    EXPECT_EQ(RemoveChar("abc", 'x'), "abc");
    // The length is passed because the literal alone would end at the NUL.
    EXPECT_EQ(RemoveChar(std::string("a\0b", 3), '\0'), "ab");
}

TEST(BlankControlChars, NulLfCrBecomeBlanks) {
    // CR and LF are blanked one by one, so a CR LF turns into two blanks and the length stays 8.
    // The tab is left alone.
    std::string text("a\0b\r\nc\td", 8);
    BlankControlChars(text);
    EXPECT_EQ(text, "a b  c\td");
}

TEST(TextAfterDash, EverythingAfterFirstDash) {
    struct Case {
        std::string text, expected;
    };
    // Only the first dash separates, so the one inside the address stays. Text without a dash
    // comes back whole, while a dash at the end gives an empty result.
    const Case cases[] = {
        {"39146.5-<abc-def@example.com>", "<abc-def@example.com>"},
        {"nodash", "nodash"},
        {"-x", "x"},
        {"x-", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextAfterDash(c.text), c.expected) << c.text;
}

TEST(RemoveDuplicateLines, FirstOfEachKeptInOrderIgnoringAsciiCase) {
    struct Case {
        std::vector<std::string> lines, expected;
    };
    // The spelling seen first wins: A stays and the later a goes. Repeats need not be neighbours,
    // as the x and y row shows.
    const Case cases[] = {
        {{"A", "b", "a", "B"}, {"A", "b"}}, {{"x", "y", "X", "z", "y", "x"}, {"x", "y", "z"}},    {{}, {}},
        {{"", "", "a"}, {"", "a"}},         {{"\xC3\xA9", "\xC3\x89"}, {"\xC3\xA9", "\xC3\x89"}}, // only A to
                                                                                                  // Z fold
    };
    for (const auto& c : cases) {
        StringList list(c.lines);
        RemoveDuplicateLines(list);
        EXPECT_EQ(list.Lines(), c.expected);
    }
}

TEST(IntLess, OneOnlyWhenSmaller) {
    EXPECT_EQ(IntLess(1, 2), 1);
    EXPECT_EQ(IntLess(2, 1), 0);
    EXPECT_EQ(IntLess(2, 2), 0);
    EXPECT_EQ(IntLess(-5, 0), 1);
}

// Equal gives -1, not 0 as in strcmp-style functions, so the result must not be used as a plain
// condition: both smaller and equal are nonzero.
TEST(CompareNumberStrings, OneSmallerZeroLargerMinusOneEqual) {
    struct Case {
        std::string a, b;
        int expected;
    };
    // 9 comes before 10, although a character-by-character comparison would put it after. An empty
    // string is smaller than 1 and equal to another empty one.
    const Case cases[] = {
        {"12", "13", 1}, {"13", "12", 0}, {"12", "12", -1}, {"9", "10", 1},      {"10", "9", 0},
        {"0", "0", -1},  {"", "1", 1},    {"", "", -1},     {"1999", "2000", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareNumberStrings(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

} // namespace
} // namespace zora
