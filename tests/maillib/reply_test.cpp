/*
 * Checks how TIdReplyRFC takes apart and rebuilds replies that carry a three-digit code on each
 * line, with a dash after the code on every line but the last. SetFormattedReply reads the lines,
 * FormattedReply writes them again, and RaiseReplyError passes code and text on in an exception.
 */
#include "maillib/reply.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

StringList Lines(std::vector<std::string> lines) {
    return StringList(std::move(lines));
}

TEST(ReplyRFC, ParsesAndRebuildsMultiLineReplies) {
    struct Case {
        std::vector<std::string> wire;
        int code;
        std::vector<std::string> text;
        std::vector<std::string> rebuilt;
    };
    // Empty lines keep their place: "354-" becomes an empty text between "a" and "c". A bare "220"
    // also yields one empty text, so it is rebuilt with a trailing blank.
    const Case cases[] = {
        {{"250-mail.example.test", "250 ok"},
         250,
         {"mail.example.test", "ok"},
         {"250-mail.example.test", "250 ok"}},
        {{"220 ready"}, 220, {"ready"}, {"220 ready"}},
        {{"220"}, 220, {""}, {"220 "}},
        {{"354-a", "354-", "354 c"}, 354, {"a", "", "c"}, {"354-a", "354-", "354 c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire[0]);
        TIdReplyRFC reply;
        reply.SetFormattedReply(Lines(c.wire));
        EXPECT_EQ(reply.NumericCode(), c.code);
        EXPECT_EQ(reply.Text.Lines(), c.text);
        EXPECT_EQ(reply.FormattedReply().Lines(), c.rebuilt);
    }
}

TEST(ReplyRFC, EndMarkers) {
    const TIdReplyRFC reply;
    struct Case {
        const char* line;
        bool end;
    };
    // The fourth character decides: a line ends the reply if it is shorter than that or has a
    // blank there. "2500" has a digit and does not.
    for (const Case c : {Case{"220", true}, Case{"25", true}, Case{"", true}, Case{"250 ok", true},
                         Case{"250-more", false}, Case{"2500", false}}) {
        EXPECT_EQ(reply.IsEndMarker(c.line), c.end) << c.line;
    }
}

TEST(ReplyRFC, RefusesLinesWithoutAValidCode) {
    for (const char* line : {"hello world", "099 low", "abc"}) {
        TIdReplyRFC reply;
        try {
            reply.SetFormattedReply(Lines({line}));
            FAIL() << line;
        } catch (const EIdException& e) {
            // The message quotes at most the first three characters, so "hello world" is reported
            // as "hel".
            EXPECT_EQ(std::string(e.what()), "Reply Code is not valid: " + std::string(line).substr(0, 3));
        }
    }
    TIdReplyRFC blank;
    // A code of blanks is accepted, and counts as no reply.
    blank.SetCode("   ");
    EXPECT_EQ(blank.NumericCode(), 0);
    EXPECT_FALSE(blank.ReplyExists());
}

TEST(ReplyRFC, ACodeChangeClearsTheText) {
    TIdReplyRFC reply;
    reply.SetReply(250, "one\r\ntwo");
    EXPECT_EQ(reply.Text.Count(), 2u);
    reply.SetCode("250"); // the same code keeps it
    EXPECT_EQ(reply.Text.Count(), 2u);
    // The display name uses only the first text line.
    EXPECT_EQ(reply.DisplayName(), "250 one");
    reply.SetNumericCode(421);
    EXPECT_EQ(reply.Code(), "421");
    EXPECT_TRUE(reply.Text.Empty());
    EXPECT_TRUE(reply.ReplyExists());
}

TEST(ReplyRFC, TheErrorCarriesCodeAndText) {
    TIdReplyRFC reply;
    reply.SetFormattedReply(Lines({"550-mailbox unavailable", "550 try later"}));
    try {
        reply.RaiseReplyError();
    } catch (const EIdReplyRFCError& e) {
        EXPECT_EQ(e.ErrorCode(), 550);
        EXPECT_STREQ(e.what(), "mailbox unavailable\r\ntry later");
    }
}

} // namespace
} // namespace zora
