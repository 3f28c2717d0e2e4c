/*
 * Checks the helpers that take header values apart and lay them out: removing or reading a
 * parameter, splitting lists, wrapping and padding. Quotes run through most cases, since a
 * separator inside them is content. The splitting tests start from a list that already has an
 * item, to show whether the call replaces or extends it.
 */
#include "maillib/mail_text.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(MailText, RemoveHeaderEntry) {
    struct Case {
        std::string header, entry, result;
    };
    // Removing a parameter in the middle leaves the blanks from both sides of it, hence two in a
    // row; removing the last one also takes the semicolon before it.
    const Case cases[] = {
        {"text/plain; charset=us-ascii; format=flowed", "charset", "text/plain;  format=flowed"},
        {"text/plain; charset=us-ascii", "CHARSET", "text/plain"},
        {"multipart/mixed; boundary=\"a;b\"; type=x", "boundary", "multipart/mixed;  type=x"},
        {"multipart/mixed; boundary=\"a;b\"", "boundary", "multipart/mixed"},
        {"text/plain", "charset", "text/plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveHeaderEntry(c.header, c.entry), c.result) << c.header;
}

TEST(MailText, ParameterValue) {
    struct Case {
        std::string header, name, value;
    };
    // The name must match as a whole, so "name" is not found within "filename". A quote that is
    // never closed lets the value run to the end.
    const Case cases[] = {
        {"text/plain; charset=\"UTF-8\"", "charset", "UTF-8"},
        {"text/plain; CHARSET=iso-8859-1; format=flowed", "charset", "iso-8859-1"},
        {"attachment; filename=\"a;b.txt\"", "filename", "a;b.txt"},
        {"attachment; filename=report.pdf", "name", ""},
        {"application/pdf; name = x.pdf", "name", "x.pdf"},
        {"text/plain", "charset", ""},
        {"text/plain; charset=\"unterminated", "charset", "unterminated"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParameterValue(c.header, c.name), c.value) << c.header;
}

TEST(MailText, CommaSeparatedToStringList) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"a, b ,c", {"a", "b", "c"}},
        {" , a,, ", {"a"}},
        {"\"Doe, J\" <j@x>, k@x", {"\"Doe, J\" <j@x>", "k@x"}},
        {"\"a\" \"b, c", {"\"a\" \"b", "c"}}, // three quotes: the comma ends the item again
        {"", {}},
    };
    for (const Case& c : cases) {
        // The old item must be gone afterwards: this call replaces the list, while
        // SplitColumnsNoTrim below adds to it.
        StringList list({"stale"});
        CommaSeparatedToStringList(list, c.text);
        EXPECT_EQ(list.Lines(), c.items) << c.text;
    }
}

TEST(MailText, SplitColumnsNoTrimKeepsEmptyPieces) {
    StringList list({"kept"});
    // Four blanks cut the text into five pieces, three of them empty.
    SplitColumnsNoTrim(" a  b ", list, " ");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"kept", "", "a", "", "b", ""}));
}

TEST(MailText, WrapTextBreaksOnlyOutsideQuotesAtBreakCharacters) {
    // The blank broken at stays at the end of its line; the one starting the next line comes from
    // the break string.
    EXPECT_EQ(WrapText("aaaa bbbb cccc", "\r\n ", " ", 6), "aaaa \r\n bbbb \r\n cccc");
    EXPECT_EQ(WrapText("\"aaaa bbbb\" cccc", "\r\n ", " ", 6), "\"aaaa bbbb\" \r\n cccc");
    // With no break character the line stays longer than the limit.
    EXPECT_EQ(WrapText("aaaaaaaaaa", "\r\n ", " ", 3), "aaaaaaaaaa");
    // A break already in the line is kept and counts as one.
    EXPECT_EQ(WrapText("aa\r\n bb cc", "\r\n ", " ", 6), "aa\r\n bb cc");
    EXPECT_EQ(PadString("ab", 4, '.'), "ab..");
    // Padding only fills up; longer text is not cut.
    EXPECT_EQ(PadString("abcde", 4, '.'), "abcde");
}

} // namespace
} // namespace zora
