/*
 * Tests moving, deleting and removing mails, and that index, folder captions, unread marks and
 * stored texts agree afterwards. A selection names a record by its texts; moving changes the
 * record's folder, while removing turns the record into a tombstone and wipes its text in
 * "Mail.dat". Handled selections leave the list and those without a record stay in it. The tests
 * file mails first and rebuild the tree where they compare counts, then check the captions and
 * often the saved index as well. A fake window records the calls that the store makes on the list.
 */
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/errors.h"
#include "core/settings_store.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/index_lines.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "store/store_globals.h"
#include "store/store_window.h"
#include "store/unread_list.h"
#include "tests/store/store_fixture.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::FileMails;
using test::FolderMail;
using test::RecordWithId;

// Builds the entry that the list would pass for this mail. The date is given as formatted text, so
// a record is found by comparing texts; the unread flag tells whether the new count has to move
// along.
MailSelection Select(const TMailFile& m, bool unread = false) {
    return {m.From, m.Subject, FormatDayCount(m.Date), m.ToAddress, m.Folder, m.Id, unread};
}

std::string Caption(const std::string& path) {
    const FolderNode* node = FindFolderNode(path);
    return node ? node->Caption : "<none>";
}

// Stands in for the list window and notes the calls that change it, in order, so that the tests
// can check the sequence. The first selected row is a fixed 4, a number that is easy to spot again
// in the later SelectListItem call.
class FakeWindow : public MailListWindow {
public:
    void ClearPreview() override { calls.push_back("ClearPreview"); }
    void ShowRowCount() override { calls.push_back("ShowRowCount"); }
    void BlankPreview() override { calls.push_back("BlankPreview"); }
    std::vector<MessageRowFields> SelectedRows() override { return rows; }
    long FirstSelectedRow() override { return rows.empty() ? -1 : 4; }
    void DeleteSelectedRows() override { calls.push_back("DeleteSelectedRows"); }
    void FitListColumn() override { calls.push_back("FitListColumn"); }
    void SelectListItem(long index) override { calls.push_back("SelectListItem " + std::to_string(index)); }
    std::vector<MessageRowFields> rows;
    std::vector<std::string> calls;
};

class MailMovesTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
        OpenMailFileStream();
        StoreWindow = &window_;
    }
    // Files a mail with a text of its own in "Mail.dat".
    TMailFile Filed(const std::string& folder, int n, std::size_t length = 1234) {
        TMailFile m = FolderMail(folder, n);
        // The text is stored before the record is filed because storing sets the position fields
        // of m, which the index record needs. The fill letter depends on n: mail 1 consists of
        // "b".
        AppendToMailStore(m, std::string(length, static_cast<char>('a' + n)));
        FileMails({m});
        return m;
    }
    static void Folders(std::initializer_list<const char*> paths) {
        for (const char* p : paths)
            ASSERT_TRUE(AddFolderSettings(p));
        // Captions are changed on existing nodes, so the tree has to be built before a test
        // expects them to move.
        RebuildFolderTree();
    }
    std::string Body() const { return profile_.read("Mail.dat"); }
    FakeWindow window_;
};

TEST_F(MailMovesTest, MovingTwiceKeepsTheFirstFolderAndTheCountersInStep) {
    Folders({"A\\", "B\\", "C\\"});
    const TMailFile m = Filed("A\\", 1);
    AppendUnread(m);
    RebuildFolderTree();
    ASSERT_EQ(Caption("A\\"), "A (1/1)");

    MailSelectionList selection{Select(m, true), Select(FolderMail("A\\", 99))};
    // The target is given without its closing backslash here and with it further down; both must
    // end up as the stored form "B\".
    MoveSelectedMails(selection, "B");
    ASSERT_EQ(selection.size(), 1u) << "the selection that names no record stays";
    EXPECT_EQ(selection[0].Id, FolderMail("A\\", 99).Id);
    EXPECT_EQ(Caption("A\\"), "A (0/0)");
    EXPECT_EQ(Caption("B\\"), "B (1/1)");
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"ClearPreview", "ShowRowCount"}));

    TMailFile moved = m;
    moved.Folder = "B\\";
    selection = {Select(moved, true)};
    MoveSelectedMails(selection, "C\\");
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(Caption("C\\"), "C (1/1)");

    LoadMailHeadList(); // as saved
    // The second move must not replace OrigFolder with B\; it still names the folder the mail was
    // in before the first move.
    const TMailFile back = RecordWithId(m.Id);
    EXPECT_EQ(back.Folder, "C\\");
    EXPECT_EQ(back.OrigFolder, "A\\");
    EXPECT_EQ(back.SyncState, 3);
    // The captions so far came from step by step changes. A rebuild counts afresh from the index
    // and has to reach the same numbers.
    RebuildFolderTree();
    EXPECT_EQ(Caption("C\\"), "C (1/1)") << "the counters a rebuild finds";
}

TEST_F(MailMovesTest, DeletedMailGoesToItsAccountsDeletedItemsFolder) {
    Folders({"Trash\\", "Work\\", "Deleted\\"});
    // Pairs of (folder, account name); the folder places also hold names
    // that no look-up for an account may find.
    DeletedFoldersList = StringList({"Bob", "Work", "Trash\\", "Acc", "Work\\", "to9@x", "", "Empty"});
    struct Case {
        const char* name;
        std::string account, to, from;
        std::string folder;
    };
    const std::vector<Case> cases{
        {"ByAccount", "Acc", "to9@x", "x@y", "Trash\\"},
        {"ByToText", "Unknown", "to9@x", "Acc", "Work\\"},
        {"ByFromText", "Unknown", "nobody", "Work", "Bob"},
        {"ImportedMail", "", "nobody", "x@y", "Deleted\\"},
        {"ANameOnAFolderPlace", "Bob", "Trash\\", "x@y", "Deleted\\"},
        {"AnAccountWithoutDeletedItems", "Empty", "to9@x", "x@y", "Deleted\\"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMailFile m = FolderMail("Work\\", ++n);
        m.Account = c.account;
        m.ToAddress = c.to;
        m.From = c.from;
        FileMails({m});
        MailSelectionList selection{Select(m)};
        DeleteSelectedMails(selection);
        EXPECT_TRUE(selection.empty());
        EXPECT_EQ(RecordWithId(m.Id).Folder, c.folder);
        EXPECT_EQ(RecordWithId(m.Id).OrigFolder, "Work\\");
    }
}

TEST_F(MailMovesTest, RemovedMailBecomesATombstoneThatKeepsItsUidAndItsTextIsWiped) {
    Folders({"Inbox\\"});
    const TMailFile keep = Filed("Inbox\\", 1);
    TMailFile gone = FolderMail("Inbox\\", 2);
    gone.Priority = 5;
    gone.Attachments = {"a.pdf"};
    AppendToMailStore(gone, std::string(1700, 'g'));
    TMailFile display;
    AppendToMailStore(display, std::string(600, 'v')); // a display copy of its own
    // The mail now has two copies in the store, the original and the one for display. Removing it
    // must wipe both, so the positions of the second go into the View fields.
    gone.ViewStartPos = display.StartPos;
    gone.ViewFullBlocks = display.FullBlocks;
    gone.ViewLastBlockLen = display.LastBlockLen;
    FileMails({gone});
    AppendUnread(gone);
    RebuildFolderTree();
    ASSERT_EQ(Caption("Inbox\\"), "Inbox (1/2)");
    const std::string before = Body();

    MailSelectionList selection{Select(gone, true)};
    RemoveMailRecords(selection);
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(Caption("Inbox\\"), "Inbox (0/1)");
    EXPECT_FALSE(FindUnread(gone.Subject, gone.From, FormatDayCount(gone.Date), gone.Id, false));

    LoadMailHeadList(); // as saved
    TMailFile tomb = RecordWithId(gone.Id);
    TMailFile expected = gone;
    // The date is taken over from the saved record, so the comparison doesn't depend on how the
    // index rounds it. The remaining fields are set to what a tombstone should hold, and those not
    // named here must have survived, the UID among them.
    expected.Date = tomb.Date;
    expected.AttachmentCount = 1;
    expected.Deleted = true;
    expected.Folder = "";
    expected.Priority = 0;
    expected.EndPos = expected.StartPos = expected.FullBlocks = expected.ViewStartPos =
        expected.ViewFullBlocks = 0;
    expected.LastBlockLen = expected.ViewLastBlockLen = 0;
    EXPECT_EQ(test::Describe(tomb), test::Describe(expected));

    const std::string after = Body();
    ASSERT_EQ(after.size(), before.size());
    // A copy is a leading block of 500 bytes, the text and a trailer of 500. For the text of 1700,
    // the first 2200 bytes must be zero and the next 500 still hold their 0x01 bytes. The size of
    // the file stays the same, so the positions of other mails remain valid.
    const auto wiped = [&](std::int64_t start, std::int64_t textLength) {
        const std::size_t s = static_cast<std::size_t>(start);
        const std::size_t n = static_cast<std::size_t>(textLength);
        EXPECT_EQ(after.substr(s, 500 + n), std::string(500 + n, '\0'));
        EXPECT_EQ(after.substr(s + 500 + n, 500), std::string(500, '\x01')) << "the trailer block stays";
    };
    wiped(gone.StartPos, 1700);
    wiped(display.StartPos, 600);
    EXPECT_EQ(ReadFromMailStore(keep), std::string(1234, 'b'));
    EXPECT_EQ(after.substr(0, static_cast<std::size_t>(gone.StartPos)),
              before.substr(0, static_cast<std::size_t>(gone.StartPos)));

    // The POP3 check knows the UID and does not fetch the mail again.
    TMailAccount account;
    account.Name = "Acc";
    StringList deletions;
    EXPECT_FALSE(CollectServerDeletions2(gone.ServerUid, account, 1, deletions, -1));
}

TEST_F(MailMovesTest, NoTextIsWipedWhenTheIndexCannotBeSaved) {
    const TMailFile m = Filed("Inbox\\", 1);
    // A directory with something in it stands where the index file should go, so saving fails. The
    // unchanged store then shows that the index is saved before a text is wiped; the other way
    // round, a failed save would leave a live record pointing at an erased text.
    std::filesystem::create_directories(profile_.file("MailHead.dat/occupied"));
    const std::string before = Body();
    MailSelectionList selection{Select(m)};
    EXPECT_THROW(RemoveMailRecords(selection), FileError);
    EXPECT_EQ(Body(), before);
}

TEST_F(MailMovesTest, ARecordThatPointsAtNoCopyOfItsOwnWipesNothing) {
    const TMailFile other = Filed("Inbox\\", 1, 3000);
    struct Case {
        const char* name;
        std::int64_t start, fullBlocks, lastLen;
    };
    // The positions in a record are checked against the copy really stored there before a byte is
    // written. The cases start inside another mail's text, claim seven blocks where the text of
    // 3000 fills six, or lie outside the file. The record still becomes a tombstone, but nothing
    // is wiped.
    for (const Case& c :
         {Case{"IntoAnotherText", other.StartPos + 500, 2, 0},
          Case{"LongerThanTheCopy", other.StartPos, 7, 0}, Case{"PastTheEnd", other.EndPos + 10'000, 0, 10},
          Case{"HugeBlockCount", other.StartPos, 1LL << 50, 0}, Case{"NegativeStart", -500, 1, 0}}) {
        SCOPED_TRACE(c.name);
        TMailFile damaged = FolderMail("Inbox\\", 2);
        damaged.StartPos = damaged.ViewStartPos = c.start;
        damaged.FullBlocks = damaged.ViewFullBlocks = c.fullBlocks;
        damaged.LastBlockLen = damaged.ViewLastBlockLen = static_cast<std::int32_t>(c.lastLen);
        FileMails({damaged});
        const std::string before = Body();
        MailSelectionList selection{Select(damaged)};
        RemoveMailRecords(selection);
        EXPECT_TRUE(selection.empty());
        EXPECT_TRUE(RecordWithId(damaged.Id).Deleted);
        EXPECT_EQ(Body(), before);
        EXPECT_EQ(ReadFromMailStore(other), std::string(3000, 'b'));
    }
}

TEST_F(MailMovesTest, EqualSelectionsAreTakenOnePerRecord) {
    Folders({"A\\", "B\\"});
    const TMailFile m = FolderMail("A\\", 1);
    FileMails({m, FolderMail("A\\", 1)}); // two records with the same texts
    // Three equal selections meet two equal records. One selection is used up per record, so both
    // records move and one selection is left over.
    MailSelectionList three{Select(m), Select(m), Select(m)};
    MoveSelectedMails(three, "B\\");
    EXPECT_EQ(three.size(), 1u);
    for (const TMailFile& r : test::IndexRecords())
        EXPECT_EQ(r.Folder, "B\\");
}

TEST_F(MailMovesTest, DeletingListRowsMovesThemOrRemovesThemForGood) {
    Folders({"Inbox\\", "Trash\\"});
    DeletedFoldersList = StringList({"Trash\\", "Acc"});
    struct Case {
        const char* name;
        const char* currentFolder;
        bool permanent;
        bool removed;
    };
    int n = 0;
    for (const Case& c :
         {Case{"ToDeletedItems", "Inbox\\", false, false}, Case{"Permanent", "Inbox\\", true, true},
          Case{"FromDeletedItems", "Trash\\", false, true}}) {
        SCOPED_TRACE(c.name);
        ChangeSettings([&](Settings& s) { s.CurrentFolder = c.currentFolder; });
        const TMailFile m = Filed("Inbox\\", ++n);
        window_.rows = {{m.From, m.ToAddress, m.Subject, FormatDayCount(m.Date), m.Folder, m.Id}};
        window_.calls.clear();
        // Reset for each case, so that the check after the call shows it was set by this deletion
        // and not by an earlier one.
        InternalPreviewNavigation = false;
        DeleteMailsFromList(c.permanent);
        EXPECT_TRUE(InternalPreviewNavigation);
        const TMailFile back = RecordWithId(m.Id);
        EXPECT_EQ(back.Deleted, c.removed);
        EXPECT_EQ(back.Folder, c.removed ? "" : "Trash\\");
        EXPECT_EQ(window_.calls.front(), "BlankPreview");
        // Only the last four calls are compared, as moving and removing may add calls of their own
        // before them. The rows go first, then the place of the first selected row, 4, is selected
        // again, so the cursor stays where it was.
        EXPECT_EQ(std::vector<std::string>(window_.calls.end() - 4, window_.calls.end()),
                  (std::vector<std::string>{"DeleteSelectedRows", "FitListColumn", "SelectListItem 4",
                                            "ShowRowCount"}));
    }
}

TEST_F(MailMovesTest, ASentOutboxMailIsRemovedByItsRecord) {
    Folders({"Outbox\\"});
    TMailFile m = Filed("Outbox\\", 1);
    AppendUnread(m);
    // This way in takes the record itself and needs no selection from the list. The unread mark
    // has to go with the mail, or it would be left without a record.
    DeleteStoredMail(m);
    EXPECT_TRUE(RecordWithId(m.Id).Deleted);
    EXPECT_TRUE(UnreadList.Empty());
    EXPECT_EQ(Caption("Outbox\\"), "Outbox (0/0)");
}

} // namespace
} // namespace zora
