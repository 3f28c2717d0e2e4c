/*
 * Checks how text is wrapped at a column and which characters allow a break. A line longer than
 * the column is cut behind the first break character at or after it, blanks that follow are
 * dropped, and the rest is wrapped the same way. In a line with a link only controls and blanks
 * break, so an address stays in one piece.
 */
#include "core/line_wrapping.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(WrapLinesKeepLinks, BreaksAfterTheFirstBreakCharacterAtTheColumn) {
    struct Case {
        const char* name;
        std::string text;
        int column;
        std::string expected;
    };
    // "The quick brown fox " is exactly 20 characters long, so the cut comes right behind its
    // blank. With twelve umlauts the search starts at character 12, a letter, and goes on to the
    // blank at 13. Output that is not empty ends in CR LF, even if the text did not.
    const Case cases[] = {
        {"words at column 20", "The quick brown fox jumps over the lazy dog", 20,
         "The quick brown fox \r\njumps over the lazy \r\ndog\r\n"},
        {"punctuation breaks and stays", "abcdefghijklmnopqrs,tuvwxyz", 20,
         "abcdefghijklmnopqrs,\r\ntuvwxyz\r\n"},
        {"blanks after the break are dropped", "abcdefghijklmnopqrs    tail", 20,
         "abcdefghijklmnopqrs \r\ntail\r\n"},
        {"a link line breaks only at a blank", "see http://example.org/a/very/long/path/x.html next", 20,
         "see http://example.org/a/very/long/path/x.html \r\nnext\r\n"},
        {"www counts as a link", "go to www.example.org/some/where/else now", 10,
         "go to www.example.org/some/where/else \r\nnow\r\n"},
        {"a line without a break after the column stays", "abcdefghijklmnopqrstuvwxyz0123", 20,
         "abcdefghijklmnopqrstuvwxyz0123\r\n"},
        {"lines of exactly the column and empty lines pass", "12345678901234567890\r\n\r\nx", 20,
         "12345678901234567890\r\n\r\nx\r\n"},
        {"a long remainder is wrapped again", "aaaa bbbb cccc dddd eeee", 5,
         "aaaa \r\nbbbb \r\ncccc \r\ndddd \r\neeee\r\n"},
        {"letters and digits never break", "abcdefghij-klmnop", 5, "abcdefghij-klmnop\r\n"},
        {"line ends of every kind", "a\rb\nc\r\nd", 20, "a\r\nb\r\nc\r\nd\r\n"},
        // Columns count characters: twelve two-byte letters fit in 12.
        {"UTF-8 letters count once", "ääääääääääää ö", 12, "ääääääääääää \r\nö\r\n"},
        {"a UTF-8 line at the column", "ÄÖÜäöüß ÄÖÜäöüß ÄÖÜ", 8, "ÄÖÜäöüß \r\nÄÖÜäöüß \r\nÄÖÜ\r\n"},
        {"empty text", "", 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapLinesKeepLinks(c.text, c.column), c.expected);
    }
}

TEST(IsLineBreakChar, ControlsAndBlanksAlwaysPunctuationOutsideLinks) {
    for (char32_t c = 0; c <= 32; ++c) {
        EXPECT_TRUE(IsLineBreakChar(c, false));
        EXPECT_TRUE(IsLineBreakChar(c, true));
    }
    // The second argument tells that the line holds a link. These characters occur inside
    // addresses, so they break only without one.
    for (const char32_t c : std::u32string(U"(),./:;?\\")) {
        EXPECT_TRUE(IsLineBreakChar(c, false));
        EXPECT_FALSE(IsLineBreakChar(c, true));
    }
    for (const char32_t c : std::u32string(U"-_!aZ09é€~")) {
        EXPECT_FALSE(IsLineBreakChar(c, false));
        EXPECT_FALSE(IsLineBreakChar(c, true));
    }
}

} // namespace
} // namespace zora
