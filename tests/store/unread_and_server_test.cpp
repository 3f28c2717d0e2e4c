#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "core/string_list.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/unread_list.h"
#include "tests/store/store_fixture.h"

#include <cmath>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::FileMails;
using test::FolderMail;
using test::RecordWithId;

class UnreadListTest : public test::StoreTest {};

TEST_F(UnreadListTest, MarksArePlainLinesFoundByAllFourTexts) {
    UseKey("secret"); // the file stays plain all the same
    TMailFile a = FolderMail("Inbox\\", 1);
    a.Subject = "Line\r\nbreak \xC3\xA4";
    TMailFile b = FolderMail("Inbox\\", 2);
    AppendUnread(a);
    AppendUnread(b);
    const std::string aDate = FormatDayCount(a.Date);
    EXPECT_EQ(profile_.read("UnRead.dat"), "Line  break \xC3\xA4\r\nfrom1@x\r\n" + aDate +
                                               "\r\n1-<mail1@x>\r\n" + "Mail 2\r\nfrom2@x\r\n" +
                                               FormatDayCount(b.Date) + "\r\n2-<mail2@x>\r\n");
    LoadUnreadList();
    EXPECT_TRUE(FindUnread("Line  break \xC3\xA4", "from1@x", aDate, "1-<mail1@x>", false));
    const std::string aSecondLater = FormatDayCount(a.Date + 1.0 / 86400);
    EXPECT_FALSE(FindUnread("Line  break \xC3\xA4", "from1@x", aSecondLater, "1-<mail1@x>", true));
    EXPECT_FALSE(FindUnread("Mail 2", "from2@x", FormatDayCount(b.Date), "1-<mail1@x>", true));
    EXPECT_EQ(UnreadList.Count(), 8u);

    EXPECT_TRUE(FindUnread("Line  break \xC3\xA4", "from1@x", aDate, "1-<mail1@x>", true));
    EXPECT_FALSE(FindUnread("Line  break \xC3\xA4", "from1@x", aDate, "1-<mail1@x>", false));
    LoadUnreadList();
    EXPECT_EQ(UnreadList.Lines(),
              (std::vector<std::string>{"Mail 2", "from2@x", FormatDayCount(b.Date), "2-<mail2@x>"}));
}

TEST_F(UnreadListTest, AnIncompleteGroupAtTheEndIsNeverAMarkAndStays) {
    profile_.write("UnRead.dat", "S\r\nF\r\nD\r\nI\r\nS\r\nF\r\n");
    LoadUnreadList();
    EXPECT_FALSE(FindUnread("S", "F", "", "", false));
    AppendUnread(FolderMail("X\\", 1));
    EXPECT_TRUE(
        FindUnread("Mail 1", "from1@x", FormatDayCount(FolderMail("X\\", 1).Date), "1-<mail1@x>", true));
    EXPECT_TRUE(FindUnread("S", "F", "D", "I", true));
    EXPECT_EQ(SplitLines(profile_.read("UnRead.dat")), (std::vector<std::string>{"S", "F"}));
}

class ServerDeletionsTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
        today_ = std::trunc(NowDayCount());
    }
    TMailFile Stored(const std::string& uid, const std::string& folder, int daysAgo, bool tombstone = false) {
        TMailFile m = FolderMail(folder, static_cast<int>(test::IndexRecords().size()) + 1);
        m.ServerUid = uid;
        m.Date = today_ - daysAgo + 0.5;
        m.Deleted = tombstone;
        return m;
    }
    double today_ = 0;
};

TEST_F(ServerDeletionsTest, TheCheckDecidesNewAndDeletedAsOneTable) {
    struct Case {
        const char* name;
        std::string uid;
        bool flaggedDeleted;
        int dayLimit;
        bool deleteFromServer;
        std::vector<std::string> pending; // ServerDelList before
        bool isNew;
        std::vector<std::string> deletions;
        std::vector<std::string> pendingLeft;
        int syncState; // of the record with the UID, -1 when none
    };
    const std::vector<Case> cases{
        {"Unknown", "NEW", false, -1, true, {}, true, {}, {}, -1},
        {"KnownInInbox", "INBOX1", false, -1, true, {}, false, {}, {}, 1},
        {"FlaggedDeletedKnown", "INBOX1", true, -1, true, {}, false, {}, {}, 0},
        {"FlaggedDeletedUnknown", "NEW", true, -1, true, {}, false, {}, {}, -1},
        {"OlderThanLimit", "OLD", false, 10, false, {}, false, {"7"}, {}, 1},
        {"ExactlyTheLimit", "OLD", false, 11, false, {}, false, {}, {}, 1},
        {"LimitOff", "OLD", false, -1, false, {}, false, {}, {}, 1},
        {"InDeletedItems", "TRASH", false, -1, true, {}, false, {"7"}, {}, 1},
        {"InDeletedItemsKeptOnServer", "TRASH", false, -1, false, {}, false, {}, {}, 1},
        {"Tombstone", "GONE", false, -1, true, {}, false, {"7"}, {}, 1},
        {"PendingTwiceAndOld",
         "OLD",
         false,
         10,
         false,
         {"Acc", "OLD", "Acc", "OLD"},
         false,
         {"7", "7", "7"},
         {},
         1},
        {"PendingNeverAddedTwiceByTheFolderRule",
         "TRASH",
         false,
         -1,
         true,
         {"Acc", "TRASH"},
         false,
         {"7"},
         {},
         1},
        {"PendingOfAnotherAccount",
         "INBOX1",
         false,
         -1,
         true,
         {"Other", "INBOX1"},
         false,
         {},
         {"Other", "INBOX1"},
         1},
        // The UID also stands on an account-name line, first in the list.
        {"PendingBehindAnAccountNamedLikeTheUid",
         "INBOX1",
         false,
         -1,
         true,
         {"INBOX1", "X", "Acc", "INBOX1"},
         false,
         {"7"},
         {"INBOX1", "X"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMailHeadList();
        LoadMailHeadList();
        FileMails({Stored("INBOX1", "Inbox\\", 0), Stored("OLD", "Inbox\\", 11),
                   Stored("TRASH", "Trash\\", 0), Stored("GONE", "", 0, true)});
        DeletedFoldersList = StringList({"Trash\\", "Acc", "Acc", "Inbox\\"});
        ServerDelList = StringList(c.pending);
        TMailAccount account;
        account.Name = "Acc";
        account.DeleteFromServer = c.deleteFromServer;
        StringList deletions;
        EXPECT_EQ(CollectServerDeletions(c.uid, account, 7, deletions, c.dayLimit, c.flaggedDeleted),
                  c.isNew);
        EXPECT_EQ(deletions.Lines(), c.deletions);
        EXPECT_EQ(ServerDelList.Lines(), c.pendingLeft);
        if (c.pending != c.pendingLeft) {
            EXPECT_EQ(SplitLines(profile_.read("ServerDel.dat")), c.pendingLeft) << "written";
        }
        for (const TMailFile& m : test::IndexRecords()) {
            if (m.ServerUid != c.uid) continue;
            EXPECT_EQ(m.SyncState, c.syncState);
        }

        // POP3 has no flags and decides alike.
        if (c.flaggedDeleted) continue;
        ClearMailHeadList();
        LoadMailHeadList();
        FileMails({Stored("INBOX1", "Inbox\\", 0), Stored("OLD", "Inbox\\", 11),
                   Stored("TRASH", "Trash\\", 0), Stored("GONE", "", 0, true)});
        ServerDelList = StringList(c.pending);
        StringList pop;
        EXPECT_EQ(CollectServerDeletions2(c.uid, account, 7, pop, c.dayLimit), c.isNew);
        EXPECT_EQ(pop.Lines(), c.deletions);
    }
}

TEST_F(ServerDeletionsTest, TheUidCountsOnlyUnderItsOwnAccount) {
    TMailFile other = Stored("U", "Inbox\\", 0);
    other.Account = "Other";
    FileMails({other});
    TMailAccount account;
    account.Name = "Acc";
    StringList deletions;
    EXPECT_TRUE(CollectServerDeletions2("U", account, 1, deletions, -1));
    EXPECT_EQ(RecordWithId(other.Id).SyncState, 0);
}

TEST_F(ServerDeletionsTest, TheUidLookUpFollowsEveryChangeOfTheIndex) {
    TMailAccount account;
    account.Name = "Acc";
    StringList deletions;
    FileMails({Stored("A", "Inbox\\", 0), Stored("B", "", 0, true)});
    EXPECT_FALSE(CollectServerDeletions2("A", account, 1, deletions, -1));
    EXPECT_FALSE(CollectServerDeletions2("B", account, 1, deletions, -1)) << "a tombstone keeps its UID";
    EXPECT_TRUE(CollectServerDeletions2("C", account, 1, deletions, -1));

    FileMails({Stored("C", "Inbox\\", 0)});
    EXPECT_FALSE(CollectServerDeletions2("C", account, 1, deletions, -1)) << "a record added on top";
    SaveMailHeadList(); // forgets the tombstones' UIDs
    EXPECT_TRUE(CollectServerDeletions2("B", account, 1, deletions, -1));
    MailHeadList.SetLine(MailHeadList.Records()[0] + index_line::ServerUid, EncodeStoreLine("D"));
    EXPECT_TRUE(CollectServerDeletions2("C", account, 1, deletions, -1));
    EXPECT_FALSE(CollectServerDeletions2("D", account, 1, deletions, -1));
}

// A damaged date line is reported at login; the check goes on with the mail
// known, never too old, and fetched no second time.
TEST_F(ServerDeletionsTest, ABadDateLineLeavesTheMailKnownAndKept) {
    TMailFile m = Stored("U", "Inbox\\", 0);
    FileMails({m});
    MailHeadList.SetLine(2, EncodeStoreLine("40210.5q"));
    TMailAccount account;
    account.Name = "Acc";
    StringList deletions;
    EXPECT_FALSE(CollectServerDeletions2("U", account, 1, deletions, 5));
    EXPECT_FALSE(CollectServerDeletions("U", account, 1, deletions, 5, false));
    EXPECT_TRUE(deletions.Empty());
    EXPECT_EQ(DecodeStoreLine(MailHeadList[index_line::SyncState]), "1"); // seen on the server
    EXPECT_FALSE(IsUnknownMail("<mail1@x>", "from1@x", "Acc", m.Date));
    EXPECT_TRUE(IsUnknownMail("<mail1@x>", "from1@x", "Other", m.Date));
}

// A record that damage keeps from being read still holds its UID among the
// damaged lines: the mail is not new, and not to be deleted as a known one.
TEST_F(ServerDeletionsTest, AUidInDamagedLinesIsNeitherNewNorDeletable) {
    FileMails({Stored("A", "Inbox\\", 0), Stored("B", "Inbox\\", 0), Stored("C", "Inbox\\", 0)});
    const std::size_t middle = MailHeadList.Records().at(1);
    MailHeadList.SetLine(middle + index_line::StartPos, EncodeStoreLine("12a"));
    ASSERT_EQ(MailHeadList.Records().size(), 2u);
    TMailAccount account;
    account.Name = "Acc";
    StringList deletions;
    const std::string hidden = DecodeStoreLine(MailHeadList[middle + index_line::ServerUid]);
    const std::string shown = hidden == "B" ? "A" : "B";
    EXPECT_FALSE(CollectServerDeletions2(hidden, account, 1, deletions, -1));
    EXPECT_TRUE(HiddenByIndexDamage(hidden, "Acc"));
    EXPECT_FALSE(CollectServerDeletions2(shown, account, 1, deletions, -1));
    EXPECT_FALSE(HiddenByIndexDamage(shown, "Acc"));
    EXPECT_TRUE(CollectServerDeletions2("D", account, 1, deletions, -1));
    EXPECT_FALSE(HiddenByIndexDamage("D", "Acc"));
}

TEST_F(ServerDeletionsTest, TheServerPreviewAndHttpmailKnowAMailByIdSenderDateAndAccount) {
    TMailFile known = Stored("", "Trash\\", 3);
    known.Id = "45000.5-<abc@x>";
    FileMails({known});
    DeletedFoldersList = StringList({"Trash\\", "Acc"});
    const double date = known.Date + 0.0004 / 86400; // within the same millisecond
    struct Case {
        const char* name;
        std::string id, from, account;
        double date;
        bool unknown;
    };
    for (const Case& c : {Case{"Same", "<abc@x>", known.From, "Acc", date, false},
                          Case{"OtherId", "<abd@x>", known.From, "Acc", date, true},
                          Case{"OtherSender", "<abc@x>", "x@y", "Acc", date, true},
                          Case{"OtherAccount", "<abc@x>", known.From, "Acc2", date, true},
                          Case{"ASecondLater", "<abc@x>", known.From, "Acc", date + 1.0 / 86400, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUnknownMail(c.id, c.from, c.account, c.date), c.unknown);
    }

    TMailAccount account;
    account.Name = "Acc";
    account.DeleteFromServer = true;
    StringList deletions;
    EXPECT_FALSE(IsUnknownMail2("<abc@x>", known.From, "Acc", date, account, 4, deletions, 2));
    EXPECT_EQ(deletions.Lines(), (std::vector<std::string>{"4"}))
        << "old, and in the deleted items: once each";
    deletions.Add("4");
    StringList fresh;
    EXPECT_TRUE(IsUnknownMail2("<new@x>", known.From, "Acc", today_ + 0.5, account, 5, fresh, 2));
    EXPECT_TRUE(fresh.Empty());
}

TEST_F(ServerDeletionsTest, AnOddListIsDamagedAndLoadsEmpty) {
    for (const auto& [text, count] : std::vector<std::pair<std::string, std::size_t>>{
             {"Acc\r\nU1\r\nAcc\r\n", 0}, {"Acc\r\nU1\r\n", 2}, {"", 0}}) {
        profile_.write("ServerDel.dat", text);
        LoadServerDelList();
        EXPECT_EQ(ServerDelList.Count(), count);
    }
    std::filesystem::remove(profile_.file("ServerDel.dat"));
    LoadServerDelList();
    EXPECT_TRUE(ServerDelList.Empty());
}

} // namespace
} // namespace zora
