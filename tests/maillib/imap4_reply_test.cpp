// The IMAP4 reply parser, the item splitter and the FETCH line parser.

#include "maillib/imap4_reply.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

StringList Lines(std::vector<std::string> lines) {
    return StringList(std::move(lines));
}

// The last line of a reply is read as the completion, those before it as data lines. The code
// comes out in upper case while the sequence number keeps its case: "c12 no" gives NO and c12.
// Data lines lose their star and outer blanks but keep inner ones, so "*  2  EXISTS  " becomes "2
// EXISTS", and an empty line between them is dropped.
TEST(IMAP4Reply, ParsesCompletionsAndDataLines) {
    struct Case {
        std::vector<std::string> lines;
        std::string code;
        std::string sequence;
        // Data lines and the text of an untagged completion or of a + reply end up here; the text
        // of a tagged completion goes to extra instead.
        std::vector<std::string> text;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {{"* CAPABILITY IMAP4rev1 IDLE", "C7 OK done"}, "OK", "C7", {"CAPABILITY IMAP4rev1 IDLE"}, {"done"}},
        // A tagged completion without text is a completion all the same.
        {{"C5 OK"}, "OK", "C5", {}, {}},
        {{"c12 no [TRYCREATE] no such mailbox"}, "NO", "c12", {}, {"[TRYCREATE] no such mailbox"}},
        {{"* OK [CAPABILITY IMAP4rev1] Dovecot ready."},
         "OK",
         "*",
         {"[CAPABILITY IMAP4rev1] Dovecot ready."},
         {}},
        {{"* PREAUTH"}, "PREAUTH", "*", {}, {}},
        {{"+ Ready for literal data"}, "+", "", {"Ready for literal data"}, {}},
        {{"+"}, "+", "", {}, {}},
        {{"BAD what"}, "BAD", "", {"what"}, {}},
        {{"*  2  EXISTS  ", "", "* 1 RECENT", "C2 OK [READ-WRITE] Select completed."},
         "OK",
         "C2",
         {"2  EXISTS", "1 RECENT"},
         {"[READ-WRITE] Select completed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        TIdReplyIMAP4 reply;
        reply.SetFormattedReply(Lines(c.lines));
        EXPECT_EQ(reply.Code(), c.code);
        EXPECT_EQ(reply.SequenceNumber, c.sequence);
        EXPECT_EQ(reply.Text.Lines(), c.text);
        EXPECT_EQ(reply.Extra.Lines(), c.extra);
    }
}

// Data lines and the last line are judged by different rules: a blank last line is refused,
// although a blank data line is skipped in the test above. C41 counts as a command reference and
// A1 does not, which is why C41 DONE and A1 OK end in different messages.
TEST(IMAP4Reply, NamesWhatIsWrongWithALine) {
    struct Case {
        std::vector<std::string> lines;
        std::string error;
    };
    const Case cases[] = {
        {{}, "Unexpected: Logic error, SetFormattedReply called with an empty list of parameters"},
        {{"*", "C1 OK"},
         "Unexpected: Non-last response line (i.e. a data line) only contained one word, instead of a * "
         "followed "
         "by one or more words, offending line: *"},
        // Bytes where a line should start: a literal nobody announced.
        {{"* 1 FETCH (RFC822", "Subject: x", "C1 OK"},
         "Unexpected: Non-last response line (i.e. a data line) did not start with a *, offending line: "
         "Subject: x"},
        {{" "},
         "Unexpected: Response (last) line was empty instead of containing a line with a response code like "
         "OK, "
         "NO, BAD, etc"},
        {{"*"}, "Unexpected: Response (last) line contained only a *"},
        {{"* 3 EXISTS"},
         "Unexpected: Response (last) line started with a * but next word was not a valid response like OK, "
         "BAD, "
         "etc, offending line: * 3 EXISTS"},
        {{"C41"},
         "Unexpected: Response (last) line started with a command reference (like C41) but nothing else, "
         "offending line: C41"},
        {{"C41 DONE now"},
         "Unexpected: Line starts with a command reference (like C41) but next word was not a valid response "
         "like OK, BAD, etc, offending line: C41 DONE now"},
        {{"A1 OK"},
         "Unexpected: Line does not start with a command reference (like C41), a *, or a valid response like "
         "OK, "
         "BAD, etc, offending line: A1 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TIdReplyIMAP4 reply;
        try {
            reply.SetFormattedReply(Lines(c.lines));
            ADD_FAILURE() << "no exception";
        } catch (const EIdReplyIMAP4Error& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

TEST(IMAP4Reply, KeepsOnlyTheDataLinesAskedFor) {
    TIdReplyIMAP4 reply;
    reply.SetFormattedReply(
        Lines({"* 3 FETCH (UID 9)", "* 4 EXISTS", "* FLAGS (\\Seen)", "* 12 fetch (UID 1)", "C3 OK done"}));
    // The word compared is the first one after an optional message number, and its case counts: 3
    // FETCH stays, while 12 fetch leaves with 4 EXISTS. Lines not asked for are moved, not lost:
    // they join Extra behind the text of the completion, in the order received.
    reply.KeepRequested({"FETCH", "FLAGS"});
    EXPECT_EQ(reply.Text.Lines(), (std::vector<std::string>{"3 FETCH (UID 9)", "FLAGS (\\Seen)"}));
    EXPECT_EQ(reply.Extra.Lines(), (std::vector<std::string>{"done", "4 EXISTS", "12 fetch (UID 1)"}));
}

// At the top level blanks separate items, quotes are taken off and backslash escapes resolved. A
// parenthesised list is one item whose inside stays as sent, quotes and escapes included. A
// parenthesis within quotes closes nothing: in "a \" ) b" the escaped quote keeps the string open
// past it. An empty quoted string gives one empty item, a run of blanks none.
TEST(IMAP4Reply, SplitsItemsWithQuotesEscapesAndNestedLists) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
        // Only a list that is closed gets its parentheses back; (unfinished list loses its opening
        // one in both forms.
        std::vector<std::string> kept; // with the parentheses kept
    };
    const Case cases[] = {
        {"LIST (\\HasNoChildren) \"/\" \"INBOX\"",
         {"LIST", "\\HasNoChildren", "/", "INBOX"},
         {"LIST", "(\\HasNoChildren)", "/", "INBOX"}},
        {R"("say \"hi\"" "back\\slash" x)",
         {"say \"hi\"", "back\\slash", "x"},
         {"say \"hi\"", "back\\slash", "x"}},
        {R"(BODY (("text" "plain" ("charset" "a)b")) NIL) end)",
         {"BODY", R"(("text" "plain" ("charset" "a)b")) NIL)", "end"},
         {"BODY", R"((("text" "plain" ("charset" "a)b")) NIL))", "end"}},
        {R"(("a \" ) b") c)", {R"("a \" ) b")", "c"}, {R"(("a \" ) b"))", "c"}},
        {"(open list)", {"open list"}, {"(open list)"}},
        {"(unfinished list", {"unfinished list"}, {"unfinished list"}},
        {"\"unfinished quote", {"unfinished quote"}, {"unfinished quote"}},
        {"  a   b  ", {"a", "b"}, {"a", "b"}},
        {"\"\"", {""}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitItems(c.text), c.items);
        EXPECT_EQ(SplitItems(c.text, true), c.kept);
    }
}

TEST(IMAP4Reply, FlagWordsBothWays) {
    // Letter case does not matter, and the unknown $Junk is passed over rather than refused.
    EXPECT_EQ(ParseFlagWords("\\seen \\DELETED $Junk \\Recent"), mfSeen | mfDeleted | mfRecent);
    EXPECT_EQ(ParseFlagWords(""), 0u);
    // A set of bits has no order, so FlagWords supplies its own. mfRecent yields no word, as an
    // IMAP client cannot set \Recent.
    EXPECT_EQ(FlagWords(mfSeen | mfDraft | mfDeleted | mfFlagged | mfAnswered | mfRecent),
              "\\Answered \\Flagged \\Deleted \\Draft \\Seen");
    EXPECT_EQ(FlagWords(mfRecent), "");
}

TEST(IMAP4Reply, TakesAFetchLineApart) {
    struct Case {
        std::string line;
        // An empty command accepts whichever word the line has, so STORE passes with it.
        std::string command;            // expected command
        // An item named here but absent from the line makes the result false, yet number and UID
        // are still filled in, as with RFC822.SIZE and (UID 4).
        std::vector<std::string> items; // expected items
        bool result;
        // UID and FLAGS have fields of their own and do not show up in function, so FETCH (FLAGS
        // ()) succeeds with function empty.
        std::string number, uid, function, value;
        TIdMessageFlags flags;
        // False when the line ends by announcing a literal such as {512}, whose bytes and closing
        // parenthesis are still to come.
        bool complete;
        // -1 means that no literal was announced; {NIL} counts as one of 0 bytes.
        std::int64_t byteCount;
    };
    const Case cases[] = {
        {"* 1 FETCH (UID 10 FLAGS (\\Seen))", "FETCH", {}, true, "1", "10", "", "", mfSeen, true, -1},
        // UID after FLAGS reads the same.
        {"* 1 FETCH (FLAGS (\\Seen \\Deleted) UID 10)",
         "FETCH",
         {},
         true,
         "1",
         "10",
         "",
         "",
         mfSeen | mfDeleted,
         true,
         -1},
        {"* 2 FETCH (UID 11)", "FETCH", {}, true, "2", "11", "", "", 0, true, -1},
        {"* 3 FETCH (RFC822.SIZE 2048 UID 4)",
         "FETCH",
         {"RFC822.SIZE"},
         true,
         "3",
         "4",
         "RFC822.SIZE",
         "2048",
         0,
         true,
         -1},
        {"* 3 FETCH (UID 4)", "FETCH", {"RFC822.SIZE"}, false, "3", "4", "", "", 0, true, -1},
        {"* 3 FETCH (FLAGS ())", "FETCH", {"FLAGS"}, true, "3", "", "", "", 0, true, -1},
        {"* 5 FETCH (RFC822 {512}", "FETCH", {}, true, "5", "", "RFC822", "", 0, false, 512},
        {"* 5 FETCH (FLAGS (\\Seen) RFC822 {512}",
         "FETCH",
         {"RFC822"},
         true,
         "5",
         "",
         "RFC822",
         "",
         mfSeen,
         false,
         512},
        {"* 5 FETCH (RFC822.HEADER {NIL}",
         "FETCH",
         {"RFC822.HEADER"},
         true,
         "5",
         "",
         "RFC822.HEADER",
         "",
         0,
         false,
         0},
        {"* 5 STORE (UID 1)", "", {}, true, "5", "1", "", "", 0, true, -1},
        {"* 5 FETCH (UID 1)", "FETCH", {}, true, "5", "1", "", "", 0, true, -1},
        {"* 5 EXISTS", "FETCH", {}, false, "5", "", "", "", 0, true, -1},
        {"* 5 FETCH", "FETCH", {}, false, "5", "", "", "", 0, true, -1},
        {"* SEARCH 2 4", "", {}, true, "", "", "", "2 4", 0, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TIdIMAPLineStruct line;
        // Leftovers of an earlier line, which the parser has to clear: FETCH (FLAGS ()) must end
        // with no UID and no flags.
        line.UID = "stale";
        line.Flags = mfDraft;
        EXPECT_EQ(ParseLastCmdResult(line, c.line, c.command, c.items), c.result);
        EXPECT_EQ(line.MessageNumber, c.number);
        EXPECT_EQ(line.UID, c.uid);
        EXPECT_EQ(line.Flags, c.flags);
        EXPECT_EQ(line.IMAPFunction, c.function);
        EXPECT_EQ(line.IMAPValue, c.value);
        EXPECT_EQ(line.Complete, c.complete);
        EXPECT_EQ(line.ByteCount, c.byteCount);
    }
    TIdIMAPLineStruct line;
    EXPECT_THROW(ParseLastCmdResult(line, "* 5 FETCH (RFC822 {5x}", "FETCH", {}), EIdReplyIMAP4Error);
    // After a literal: the rest of the line gives UID and flags.
    ASSERT_TRUE(ParseLastCmdResult(line, "* 5 FETCH (RFC822 {3}", "FETCH", {}));
    // This call adds to the line parsed just before instead of resetting it, so ByteCount stays 3.
    // The last parenthesis closes the list opened ahead of the literal.
    ParseLastCmdResultButAppendInfo(line, " UID 77 FLAGS (\\Seen \\Answered))");
    EXPECT_EQ(line.UID, "77");
    EXPECT_EQ(line.Flags, mfSeen | mfAnswered);
    EXPECT_EQ(line.ByteCount, 3);
}

} // namespace
} // namespace zora
