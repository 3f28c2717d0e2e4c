// The parsers of the SELECT, LIST and EXPUNGE responses.

#include "maillib/imap4_mailbox.h"
#include "maillib/imap4_reply.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// The box and the response lines are traps as much as data: stale values must go, each number must
// come from its own line, and the alert carries the same keywords with other numbers. If its words
// were read as data, TotalMsgs would be 99 and UIDValidity 1.
TEST(IMAP4Mailbox, SelectTakesCountsFromTheirLinesAndTheRestFromResponseCodes) {
    std::vector<std::string> alerts;
    TIdMailBox box;
    box.Name = "old";
    box.DeletedMsgs = {4};
    ParseSelectResult(
        box,
        StringList({"FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)",
                    "OK [PERMANENTFLAGS (\\Deleted \\Seen \\*)] Flags permitted.", "172 EXISTS", "1 RECENT",
                    "OK [UNSEEN 12] Message 12 is first unseen", "OK [UIDVALIDITY 3857529045] UIDs valid",
                    "OK [UIDNEXT 4392] Predicted next UID",
                    // An alert's words change no count.
                    "OK [ALERT] 99 EXISTS in the old [UIDVALIDITY 1] store; RECENT news",
                    "OK [READ-WRITE] SELECT completed"}),
        [&](const std::string& text) { alerts.push_back(text); });
    EXPECT_EQ(box.TotalMsgs, 172);
    EXPECT_EQ(box.RecentMsgs, 1);
    EXPECT_EQ(box.FirstUnseenMsg, 12);
    EXPECT_EQ(box.UIDValidity, "3857529045");
    EXPECT_EQ(box.UIDNext, "4392");
    EXPECT_EQ(box.Flags, mfAnswered | mfFlagged | mfDeleted | mfSeen | mfDraft);
    // The "\*" in PERMANENTFLAGS has no bit in the mask, so two flags remain.
    EXPECT_EQ(box.ChangeableFlags, mfDeleted | mfSeen);
    EXPECT_EQ(box.State, TIdMailBoxState::msReadWrite);
    EXPECT_EQ(box.Name, "");
    EXPECT_TRUE(box.DeletedMsgs.empty());
    EXPECT_EQ(alerts, std::vector<std::string>{"99 EXISTS in the old [UIDVALIDITY 1] store; RECENT news"});

    // The same box is parsed into again: this answer has no UIDVALIDITY, so the value of the first
    // SELECT must not survive into the second.
    ParseSelectResult(box, StringList({"0 EXISTS", "OK [READ-ONLY] EXAMINE completed"}), {});
    EXPECT_EQ(box.TotalMsgs, 0);
    EXPECT_EQ(box.State, TIdMailBoxState::msReadOnly);
    EXPECT_EQ(box.UIDValidity, "");

    // A count that is no number is an error, not zero messages.
    EXPECT_THROW(ParseSelectResult(box, StringList({"many EXISTS"}), {}), EIdReplyIMAP4Error);
    EXPECT_THROW(ParseSelectResult(box, StringList({"OK [UNSEEN x] first unseen"}), {}), EIdReplyIMAP4Error);
}

TEST(IMAP4Mailbox, ListDecodesNamesAndTakesTheSeparator) {
    StringList names;
    names.Add("stale");
    char separator = '?';
    ParseListResult(names, separator,
                    StringList({"LIST (\\HasNoChildren) \".\" INBOX", "LIST () \".\" \"Entw&APw-rfe\"",
                                "LIST (\\HasChildren) \"/\" \"&BBIERQQ+BDQETwRJBDgENQ-\"",
                                "LIST () \"/\" \"say \\\"hi\\\"\"",
                                // Not modified UTF-7: kept as listed.
                                "LIST () \"/\" \"plain Entw\xC3\xBCrfe\"", "LIST () \"/\"",
                                "LSUB () \"/\" Other", "FLAGS (\\Seen)"}));
    // Eight lines give five names. A LIST line without a name, the LSUB line and the FLAGS line
    // add nothing, and "stale" is gone. In modified UTF-7 "&APw-" is base64 for the UTF-16 unit
    // 00FC, the "ü".
    EXPECT_EQ(names.Lines(),
              (std::vector<std::string>{"INBOX", "Entwürfe", "Входящие", "say \"hi\"", "plain Entwürfe"}));
    // The first two lines list ".", the later ones "/": the later separator wins.
    EXPECT_EQ(separator, '/');
    // NIL means a flat namespace and gives a zero character. A quoted empty name still counts as
    // an entry, unlike a name that is absent.
    ParseListResult(names, separator, StringList({"LIST (\\Noselect) NIL \"\""}));
    EXPECT_EQ(separator, '\0');
    EXPECT_EQ(names.Lines(), std::vector<std::string>{""});
}

TEST(IMAP4Mailbox, ExpungedNumbersAreRecordedAndLaterOnesRenumbered) {
    TIdMailBox box;
    box.DeletedMsgs = {9};
    // Numbers shift down after each EXPUNGE, so 3, 3, 7 stand for the messages first numbered 3, 4
    // and 9. They are recorded as sent, not translated back, and the old entry 9 is dropped.
    ParseExpungeResult(box, StringList({"3 EXPUNGE", "3 EXPUNGE", "5 EXISTS", "7 expunge"}));
    EXPECT_EQ(box.DeletedMsgs, (std::vector<int>{3, 3, 7}));

    box.Clear();
    box.TotalMsgs = 10;
    // EXPUNGE subtracts one while EXISTS sets the total, so order matters: 10 becomes 9, then 12,
    // then 11.
    EXPECT_TRUE(ApplyMailboxUpdate(box, "4 EXPUNGE"));
    EXPECT_TRUE(ApplyMailboxUpdate(box, "12 EXISTS"));
    EXPECT_TRUE(ApplyMailboxUpdate(box, "2 EXPUNGE"));
    EXPECT_TRUE(ApplyMailboxUpdate(box, "1 RECENT"));
    EXPECT_FALSE(ApplyMailboxUpdate(box, "3 FETCH (FLAGS (\\Seen))"));
    EXPECT_EQ(box.TotalMsgs, 11);
    EXPECT_EQ(box.RecentMsgs, 1);
    EXPECT_EQ(box.DeletedMsgs, (std::vector<int>{4, 2}));
}

} // namespace
} // namespace zora
