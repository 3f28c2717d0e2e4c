/*
 * Checks how an SMTP reply is split into its numeric code, its text lines and an optional enhanced
 * status code, and how these parts are joined again. A table of raw lines goes in through
 * SetFormattedReply and the parts are read back. The next test takes the way back through
 * FormattedReply, also after Assign. The last two set the enhanced code directly, with good and
 * bad values, and turn a parsed refusal into an exception. Each test builds its own objects, so no
 * state passes between tests.
 */
#include "maillib/smtp_reply.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(ReplySMTP, ParsesCodeTextAndEnhancedCode) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int code;
        // One entry per reply line. A reply of just "220" still counts as one line, so its text is
        // one empty string and not an empty list.
        std::vector<std::string> text;
        std::string enhanced; // ReplyAsStr; empty: not available
    };
    const Case cases[] = {
        {"enhanced code", {"250 2.1.0 Sender ok"}, 250, {"Sender ok"}, "2.1.0"},
        {"refusal",
         {"550 5.1.1 <a@b>: Recipient address rejected"},
         550,
         {"<a@b>: Recipient address rejected"},
         "5.1.1"},
        {"three-digit parts", {"451 4.123.999 later"}, 451, {"later"}, "4.123.999"},
        {"a keyword", {"250 PIPELINING"}, 250, {"PIPELINING"}, ""},
        {"class 3 is none", {"250 3.1.0 text"}, 250, {"3.1.0 text"}, ""},
        {"two parts are none", {"250 2.1 text"}, 250, {"2.1 text"}, ""},
        // Host addresses that open a greeting are text, whatever digit they start with.
        {"an address in the greeting", {"220 52.10.1.2 ESMTP ready"}, 220, {"52.10.1.2 ESMTP ready"}, ""},
        {"a four-part address", {"220 5.6.7.8 ESMTP"}, 220, {"5.6.7.8 ESMTP"}, ""},
        {"EHLO lines",
         {"250-smtp.test", "250-PIPELINING", "250-AUTH LOGIN PLAIN", "250 SIZE 100"},
         250,
         {"smtp.test", "PIPELINING", "AUTH LOGIN PLAIN", "SIZE 100"},
         ""},
        {"code alone", {"220"}, 220, {""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reply for each row, so that an enhanced code parsed from one row cannot show up in
        // the next.
        TIdReplySMTP reply;
        reply.SetFormattedReply(StringList(c.lines));
        EXPECT_EQ(reply.NumericCode(), c.code);
        EXPECT_EQ(reply.Text.Lines(), c.text);
        EXPECT_EQ(reply.EnhancedCode.Available(), !c.enhanced.empty());
        EXPECT_EQ(reply.EnhancedCode.ReplyAsStr(), c.enhanced);
    }
    TIdReplySMTP reply;
    reply.SetFormattedReply(StringList({"250 2.1.0 ok"}));
    // "2.1.0" is read back as three unsigned parts: class 2, subject 1, details 0.
    EXPECT_EQ(reply.EnhancedCode.StatusClass(), 2u);
    EXPECT_EQ(reply.EnhancedCode.Subject, 1u);
    EXPECT_EQ(reply.EnhancedCode.Details, 0u);
    try {
        reply.SetFormattedReply(StringList({"hello there"}));
        FAIL() << "no exception";
    } catch (const EIdException& e) {
        // The message quotes the first four characters, the width of a three-digit code with its
        // separator, so "hello there" gives "hell".
        EXPECT_STREQ(e.what(), "Reply Code is not valid: hell");
    }
}

TEST(ReplySMTP, RendersWhatItParsed) {
    for (const std::vector<std::string>& lines : {std::vector<std::string>{"250 2.1.0 ok"},
                                                  {"250-smtp.test", "250 SIZE 100"},
                                                  {"550-5.1.1 first", "550 5.1.1 second"}}) {
        TIdReplySMTP reply;
        reply.SetFormattedReply(StringList(lines));
        // In the third reply both lines begin with 5.1.1, so the enhanced code has to come back on
        // each line and not just on the first.
        EXPECT_EQ(reply.FormattedReply().Lines(), lines);
        TIdReplySMTP copy;
        copy.Assign(reply);
        EXPECT_EQ(copy.FormattedReply().Lines(), lines);
    }
    TIdReplySMTP bare;
    bare.SetNumericCode(250);
    // Without text nothing follows the last part, not even a space: "250", then "250 2.0.0" once
    // an enhanced code is set.
    EXPECT_EQ(bare.FormattedReply().Lines(), std::vector<std::string>{"250"});
    bare.EnhancedCode.SetReplyAsStr("2.0.0");
    EXPECT_EQ(bare.FormattedReply().Lines(), std::vector<std::string>{"250 2.0.0"});
}

TEST(ReplySMTP, TheEnhancedCodeChecksWhatItIsGiven) {
    TIdSMTPEnhancedCode code;
    EXPECT_FALSE(code.Available());
    EXPECT_EQ(code.ReplyAsStr(), "");
    // Words after the code are dropped here, while an empty string makes the code unavailable
    // again without an exception.
    code.SetReplyAsStr("5.7.8 more words");
    EXPECT_EQ(code.ReplyAsStr(), "5.7.8");
    code.SetReplyAsStr("");
    EXPECT_FALSE(code.Available());
    code.Subject = 9;
    code.SetAvailable(true); // becoming available starts from 2.0.0
    EXPECT_EQ(code.ReplyAsStr(), "2.0.0");
    for (const unsigned bad : {0u, 1u, 3u, 6u}) {
        try {
            code.SetStatusClass(bad);
            FAIL() << bad;
        } catch (const EIdSMTPReplyInvalidClass& e) {
            EXPECT_STREQ(e.what(), "Invalid Reply Class.");
        }
    }
    // Set directly, a malformed code is an exception; in a reply line the same "2.1" is simply
    // taken as text. The four strings fail on a letter as class, a missing part, an empty part and
    // a class out of range.
    for (const char* bad : {"x.1.0", "2.1", "2..0", "7.1.0"}) {
        try {
            code.SetReplyAsStr(bad);
            FAIL() << bad;
        } catch (const EIdSMTPReplyInvalidReplyString& e) {
            EXPECT_STREQ(e.what(), "Invalid Reply String.");
        }
    }
}

TEST(ReplySMTP, ARefusalCarriesCodeTextAndEnhancedCode) {
    TIdReplySMTP reply;
    reply.SetFormattedReply(StringList({"550 5.1.1 <x@y>: Recipient address rejected"}));
    try {
        reply.RaiseReplyError();
    } catch (const EIdSMTPReplyError& e) {
        EXPECT_EQ(e.ErrorCode(), 550);
        // The message is the reply text alone; 550 and 5.1.1 are stripped from it and travel in
        // their own members.
        EXPECT_STREQ(e.what(), "<x@y>: Recipient address rejected");
        EXPECT_EQ(e.EnhancedCode().ReplyAsStr(), "5.1.1");
    }
}

} // namespace
} // namespace zora
