/*
 * Checks how TIdReplyPOP3 splits the lines of a server's reply into a status code, an optional
 * bracketed enhanced code and the text, and how it puts them together again. Lines go in through
 * SetFormattedReply; the accessors and FormattedReply show what was kept, and RaiseReplyError
 * turns it into an exception. The setters are tested apart from parsing because they are stricter
 * about what they accept. No server is involved.
 */
#include "maillib/pop3_reply.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(ReplyPOP3, ParsesCodeTextAndEnhancedCode) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string code;
        std::vector<std::string> text;
        std::string enhanced;
    };
    // A first word that is not a known code makes the reply -ERR and is dropped from the text:
    // "hello world" leaves "world". A bracketed word is taken out of the text only after -ERR and
    // only if it begins like a known code; otherwise it stays, as in "[FOO] x". The status code
    // takes the table's case, but the bracketed word keeps its own.
    const Case cases[] = {
        {"ok", {"+OK 2 320"}, "+OK", {"2 320"}, ""},
        {"code alone", {"+OK"}, "+OK", {""}, ""},
        {"lower case is the table's code", {"+ok fine"}, "+OK", {"fine"}, ""},
        {"response code", {"-ERR [IN-USE] Mailbox is locked"}, "-ERR", {"Mailbox is locked"}, "[IN-USE]"},
        {"only the start of a known code",
         {"-ERR [SYS/TEMPORARY] later"},
         "-ERR",
         {"later"},
         "[SYS/TEMPORARY]"},
        {"response code in any case", {"-err [auth] no"}, "-ERR", {"no"}, "[auth]"},
        {"an ordinary first word", {"-ERR Unknown command"}, "-ERR", {"Unknown command"}, ""},
        {"an unknown bracketed word", {"-ERR [FOO] x"}, "-ERR", {"[FOO] x"}, ""},
        {"+OK never has one", {"+OK [IN-USE] x"}, "+OK", {"[IN-USE] x"}, ""},
        {"continuation", {"+ dGVzdA=="}, "+", {"dGVzdA=="}, ""},
        {"a longer word is no code", {"+OKAY fine"}, "-ERR", {"fine"}, ""},
        {"no code at all", {"hello world"}, "-ERR", {"world"}, ""},
        {"continued with '-'", {"+OK-first", "+OK second"}, "+OK", {"first", "second"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIdReplyPOP3 reply;
        reply.SetFormattedReply(StringList(c.lines));
        EXPECT_EQ(reply.Code(), c.code);
        EXPECT_EQ(reply.Text.Lines(), c.text);
        EXPECT_EQ(reply.EnhancedCode(), c.enhanced);
    }
}

// Only a dash directly after the code continues a reply. The dash that opens "-ERR" and those
// inside the text do not count.
TEST(ReplyPOP3, AReplyEndsUnlessItsCodeIsFollowedByADash) {
    const TIdReplyPOP3 reply;
    for (const char* end : {"+OK", "+OK done", "-ERR no", "-ERR", "+ abc", "-ERR text-with-dash"})
        EXPECT_TRUE(reply.IsEndMarker(end)) << end;
    for (const char* more : {"+OK-more", "-ERR-more", "+-x"})
        EXPECT_FALSE(reply.IsEndMarker(more)) << more;
}

TEST(ReplyPOP3, RendersWhatItParsed) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> rendered;
    };
    // An enhanced code found on the first line is repeated on every line when rendered, so "-ERR
    // b" comes back as "-ERR [IN-USE] b".
    const Case cases[] = {
        {{"+OK"}, {"+OK "}},
        {{"+OK-one", "+OK two"}, {"+OK-one", "+OK two"}},
        {{"-ERR [IN-USE] locked"}, {"-ERR [IN-USE] locked"}},
        {{"-ERR-[IN-USE] a", "-ERR b"}, {"-ERR-[IN-USE] a", "-ERR [IN-USE] b"}},
    };
    for (const Case& c : cases) {
        TIdReplyPOP3 reply;
        reply.SetFormattedReply(StringList(c.lines));
        EXPECT_EQ(reply.FormattedReply().Lines(), c.rendered);
        TIdReplyPOP3 copy;
        copy.Assign(reply);
        EXPECT_EQ(copy.FormattedReply().Lines(), c.rendered);
    }
    // With no text line at all the code stands alone. A parsed "+OK" holds one empty text line
    // instead, and so renders with a trailing blank.
    TIdReplyPOP3 codeOnly;
    codeOnly.SetCode(ST_OK);
    EXPECT_EQ(codeOnly.FormattedReply().Lines(), std::vector<std::string>{"+OK"});
}

TEST(ReplyPOP3, TheEnhancedCodeSetterTakesOnlyKnownCodes) {
    TIdReplyPOP3 reply;
    reply.SetCode(ST_ERR);
    // Case and missing brackets are made good: "in-use" is stored as "[IN-USE]".
    for (const auto& [given, stored] :
         {std::pair{"in-use", "[IN-USE]"}, std::pair{"[SYS/PERM]", "[SYS/PERM]"},
          std::pair{"LOGIN-DELAY]", "[LOGIN-DELAY]"}}) {
        reply.SetEnhancedCode(given);
        EXPECT_EQ(reply.EnhancedCode(), stored);
    }
    reply.SetEnhancedCode("");
    EXPECT_EQ(reply.EnhancedCode(), "");
    // The setter wants a whole known code, so "SYS/TEMPORARY" is refused here although parsing
    // accepts it by its start. A blank is refused too, while the empty string above clears the
    // code.
    for (const char* bad : {"SYS/TEMPORARY", "FOO", " "}) {
        try {
            reply.SetEnhancedCode(bad);
            FAIL() << bad;
        } catch (const EIdPOP3ReplyInvalidEnhancedCode& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid Enhanced Code: ") + bad);
        }
    }
    // Parsing turns an unknown code into -ERR, but setting one directly throws.
    EXPECT_THROW(reply.SetCode("+YES"), EIdException);
}

TEST(ReplyPOP3, ARefusalRaisesWithTheReplyText) {
    TIdReplyPOP3 reply;
    reply.SetFormattedReply(StringList({"-ERR-[AUTH] Authentication failed.", "-ERR try again"}));
    try {
        reply.RaiseReplyError();
    } catch (const EIdReplyPOP3Error& e) {
        EXPECT_EQ(e.ReplyCode(), "-ERR");
        // The text lines are joined with CR LF, and the enhanced code is left out of the message.
        EXPECT_STREQ(e.what(), "Authentication failed.\r\ntry again");
    }
}

} // namespace
} // namespace zora
