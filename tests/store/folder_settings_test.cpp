/*
 * Checks how a folder's settings are kept, found, listed, deleted and renamed, and what a rename
 * does to mails and accounts that point to the folder. A test either adds folders through the
 * store or writes the settings file by hand and loads it, then compares the file's lines with the
 * list in memory. Reading a file again after a change separates what was saved from what is merely
 * in memory. The settings list, the mail index and the account list are shared by the whole
 * process, so a test loads what it needs before it looks.
 */
#include "core/core_globals.h"
#include "core/string_list.h"
#include "store/account_folders.h"
#include "store/folder_paths.h"
#include "store/folder_settings.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "tests/store/store_fixture.h"
#include "transfer/account_list.h"
#include "transfer/store_account_hooks.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::FileMails;
using test::FolderMail;
using test::RecordWithId;

// A folder takes eight lines in the file, with no mark between groups, so a group is found by its
// position alone: folder number i starts at line i * 8.
class FolderSettingsTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
    }
    // The file as lines; it must end in CR LF.
    std::vector<std::string> FileLines() const {
        // An empty text passes as well. The check is an EXPECT because ASSERT can't be used in a
        // function that returns a value.
        const std::string text = profile_.read("FolderSettings.dat");
        EXPECT_TRUE(text.empty() || text.ends_with("\r\n"));
        return SplitLines(text);
    }
    // The default lines in file order: path, days until deletion, days until the move, move
    // target, then NoNewMailMessage, CountAllMails, AllowAttachments and AllowUrls. The path is
    // taken as given, so it needs its closing backslash to match what the store writes.
    static std::vector<std::string> Group(const std::string& path) {
        return {path, "-1", "-1", "", "False", "False", "True", "True"};
    }
    static std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& groups) {
        std::vector<std::string> out;
        for (const auto& g : groups)
            out.insert(out.end(), g.begin(), g.end());
        return out;
    }
    // Writes past the store's own checks, so that a test can load cut groups and bad values.
    void WriteFile(const std::vector<std::string>& lines) {
        profile_.write("FolderSettings.dat", StringList(lines).Text());
        LoadFolderSettingsFile();
    }
    static std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (long i = 0; i <= LastFolderIndex(); ++i) {
            // A fresh folder for each index: loading leaves its argument alone when the index is
            // out of range, and a reused one would then show the path before it again.
            TFolder f;
            LoadFolderSettingsAt(i, f);
            paths.push_back(f.Path);
        }
        return paths;
    }
};

TEST_F(FolderSettingsTest, NewFoldersGetTheDefaultLinesAndReadBack) {
    EXPECT_TRUE(AddFolderSettings("Inbox"));
    EXPECT_TRUE(AddFolderSettings("Inbox\\Customers\\"));
    EXPECT_EQ(FileLines(), Joined({Group("Inbox\\"), Group("Inbox\\Customers\\")}));

    TFolder f;
    // Each field gets a value other than its default, so one that is dropped or swapped on the way
    // to the file shows up.
    f.Path = "Inbox\\Customers";
    f.DeleteAfterDays = 30;
    f.MoveAfterDays = 7;
    f.MoveTarget = "Archiv \xC3\xA4\\";
    f.NoNewMailMessage = true;
    f.CountAllMails = true;
    f.AllowAttachments = false;
    f.AllowUrls = false;
    EXPECT_TRUE(SaveFolderSettings(f));
    EXPECT_EQ(FileLines(), Joined({Group("Inbox\\"),
                                   {"Inbox\\Customers\\", "30", "7", "Archiv \xC3\xA4\\", "True", "True",
                                    "False", "False"}}));

    LoadFolderSettingsFile(); // from the file
    TFolder back;
    LoadFolderSettings("Inbox\\Customers", back);
    EXPECT_EQ(back.Path, "Inbox\\Customers\\");
    EXPECT_EQ(back.DeleteAfterDays, 30);
    EXPECT_EQ(back.MoveAfterDays, 7);
    EXPECT_EQ(back.MoveTarget, "Archiv \xC3\xA4\\");
    EXPECT_TRUE(back.NoNewMailMessage && back.CountAllMails);
    EXPECT_FALSE(back.AllowAttachments || back.AllowUrls);
    EXPECT_TRUE(FolderCountsAll("Inbox\\Customers\\"));
    EXPECT_FALSE(FolderCountsAll("Inbox\\"));
    EXPECT_FALSE(FolderCountsAll("Unknown\\"));

    // A known folder changes no line, but the file is written all the same.
    std::filesystem::remove(profile_.file("FolderSettings.dat"));
    EXPECT_TRUE(AddFolderSettings("Inbox\\"));
    // Two folders of eight lines each: the whole list is written from memory, not just the folder
    // that was named.
    EXPECT_EQ(FileLines().size(), 16u);
}

TEST_F(FolderSettingsTest, LookUpsAppendTheBackslashExceptContains) {
    WriteFile(Joined({Group("Inbox\\"), Group("Sent\\")}));
    EXPECT_EQ(FindFolderSettings("Inbox"), 0);
    EXPECT_EQ(FindFolderSettings("Sent\\"), 8);
    EXPECT_EQ(FindFolderSettings("inbox"), -1) << "case counts";
    EXPECT_FALSE(FolderSettingsContains("Inbox"));
    EXPECT_TRUE(FolderSettingsContains("Inbox\\"));
    EXPECT_EQ(LastFolderIndex(), 1);

    TFolder untouched;
    untouched.Path = "mine";
    LoadFolderSettings("Unknown", untouched);
    // With two folders the valid indexes are 0 and 1, so 2 is the first one past the end.
    LoadFolderSettingsAt(2, untouched);
    LoadFolderSettingsAt(-1, untouched);
    EXPECT_EQ(untouched.Path, "mine");
}

TEST_F(FolderSettingsTest, OnlyExactlyTrueIsTrueAndABadDayLineThrows) {
    // The first group has four near misses of "True": wrong case, empty, and a trailing blank.
    // They read as false even for the two Allow fields, whose default in a new folder is True.
    WriteFile({"A\\", "-1", "-1", "", "true", "FALSE", "", "True ", //
               "B\\", "x", "-1", "", "True", "True", "True", "True"});
    TFolder a;
    LoadFolderSettings("A\\", a);
    EXPECT_FALSE(a.NoNewMailMessage || a.CountAllMails || a.AllowAttachments || a.AllowUrls);
    TFolder b;
    EXPECT_THROW(LoadFolderSettings("B\\", b), StoreError);
    EXPECT_EQ(b.Path, "B\\") << "filled up to the bad line";
}

TEST_F(FolderSettingsTest, AnIncompleteLastGroupIsIgnoredKeptAndNeverShiftsANewFolder) {
    // Eight lines and three more make 11, which holds one whole group, so the last index is 0.
    WriteFile(Joined({Group("A\\"), {"Cut\\", "-1", "-1"}}));
    EXPECT_EQ(LastFolderIndex(), 0);
    EXPECT_EQ(FindFolderSettings("Cut\\"), -1);
    StringList list;
    GetFolderList(list);
    EXPECT_EQ(list.Lines(), std::vector<std::string>{"A\\"});

    ASSERT_TRUE(AddFolderSettings("B\\"));
    EXPECT_EQ(FileLines(), Joined({Group("A\\"), Group("B\\"), {"Cut\\", "-1", "-1"}}));
    LoadFolderSettingsFile();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"A\\", "B\\"}));
}

TEST_F(FolderSettingsTest, PathsThatWouldBreakTheFileOrTheTreeAreRefused) {
    // Blank or empty segments and control characters. A line break is the worst of them: it would
    // split the path over two lines and shift each group after it.
    for (const char* path :
         {"", " ", " \\", "A\\ \\", "A\r\nB\\", "A\nB", "\\Inbox\\", "A\\\\B\\", "Tab\t\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(AddFolderSettings(path));
        TFolder f;
        f.Path = path;
        EXPECT_FALSE(SaveFolderSettings(f));
    }
    EXPECT_FALSE(std::filesystem::exists(profile_.file("FolderSettings.dat"))) << "nothing written";
    for (const char* path : {"Inbox", "Posteingang \xC3\xA4\\", "Project (2008)\\", "A B\\C\\"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(AddFolderSettings(path));
        EXPECT_GE(FindFolderSettings(path), 0);
    }
}

TEST_F(FolderSettingsTest, TheFolderListIsInTreeOrder) {
    // Order goes segment by segment. By plain bytes "A B\" would come before "A\", since a blank
    // sorts below a backslash, and would part a folder from its subfolders in other trees. The
    // entry already in the list stays in front.
    WriteFile(Joined({Group("b\\"), Group("A B\\"), Group("A\\x\\"), Group("a\\"), Group("A\\")}));
    StringList list;
    list.Add("\\");
    GetFolderList(list);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"\\", "A\\", "A\\x\\", "a\\", "A B\\", "b\\"}));
}

TEST_F(FolderSettingsTest, DeletingComparesWholeSegments) {
    struct Case {
        const char* name;
        const char* path;
        bool withSubfolders;
        // The remaining paths in file order, which is not tree order.
        std::vector<std::string> left;
    };
    for (const Case& c : {Case{"WithSubfolders", "A", true, {"AB\\", "B\\A\\"}},
                          Case{"WithoutSubfolders", "A\\", false, {"A\\B\\", "AB\\", "B\\A\\", "A\\C\\"}},
                          Case{"Unknown", "X\\", true, {"A\\", "A\\B\\", "AB\\", "B\\A\\", "A\\C\\"}}}) {
        SCOPED_TRACE(c.name);
        WriteFile(Joined({Group("A\\"), Group("A\\B\\"), Group("AB\\"), Group("B\\A\\"), Group("A\\C\\")}));
        // The cases file mails with the same Ids, so the records of the case before are dropped
        // from memory first.
        ClearMailHeadList();
        LoadMailHeadList();
        FileMails({FolderMail("A\\", 1), FolderMail("A\\B\\", 2)});
        DeleteFolderSettings(c.path, c.withSubfolders);
        EXPECT_EQ(Paths(), c.left);
        LoadFolderSettingsFile();
        EXPECT_EQ(Paths(), c.left) << "as written";
        EXPECT_EQ(RecordWithId("1-<mail1@x>").Folder, "A\\") << "the mails stay where they were";
        EXPECT_EQ(RecordWithId("2-<mail2@x>").Folder, "A\\B\\");
    }
}

// The real account list, reached through the hooks the start-up sets.
class FolderRenameTest : public FolderSettingsTest {
protected:
    void SetUp() override {
        FolderSettingsTest::SetUp();
        HandAccountFoldersToStore();
        ASSERT_EQ(LoadAccountList(), "");
    }
    void TearDown() override {
        // The list is global, so the accounts must not reach the next test.
        AccountList.Clear();
        FolderSettingsTest::TearDown();
    }
};

TEST_F(FolderRenameTest, RenamesSubFoldersIndexRecordsAndTheAccountsFolders) {
    TMailAccount account;
    account.Name = "Work";
    account.IncomingFolder = "A\\";
    account.SentFolder = "A\\Sent\\";
    // Shares its first letter with the renamed folder but not its first segment, so it must stay.
    account.DeletedFolder = "AB\\";
    account.SpamFolder = "A\\Sent\\";
    StoreAccount(account);
    TFolder withTarget;
    withTarget.Path = "Z\\";
    withTarget.MoveTarget = "A\\";
    SaveFolderSettings(withTarget);
    // "A\Sent\Deep\" is left out on purpose: a mail is filed there below, but the rename goes by
    // the folders that have settings.
    for (const char* path : {"A\\", "A\\Sent\\", "AB\\"})
        AddFolderSettings(path);
    TMailFile moved = FolderMail("A\\Sent\\", 2);
    moved.OrigFolder = "First\\";
    FileMails({FolderMail("A\\", 1), moved, FolderMail("AB\\", 3), FolderMail("A\\Sent\\Deep\\", 4)});
    SafeSaveMailHead();

    ASSERT_TRUE(RenameFolderSettings("A", "New"));

    LoadFolderSettingsFile();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"Z\\", "New\\", "New\\Sent\\", "AB\\"}));
    TFolder z;
    LoadFolderSettings("Z\\", z);
    EXPECT_EQ(z.MoveTarget, "A\\") << "a move target is not a folder's path";

    LoadMailHeadList(); // from the file
    // The original folder is filled in only where it was empty: mail 1 gets "A\", while mail 2
    // keeps "First\". The sync state changes just for the mails that were renamed.
    const struct {
        const char* id;
        const char* folder;
        const char* origFolder;
        int syncState;
    } expected[] = {{"1-<mail1@x>", "New\\", "A\\", 3},
                    {"2-<mail2@x>", "New\\Sent\\", "First\\", 3},
                    {"3-<mail3@x>", "AB\\", "", 0},
                    {"4-<mail4@x>", "A\\Sent\\Deep\\", "", 0}}; // a folder without settings is not renamed
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const TMailFile m = RecordWithId(e.id);
        EXPECT_EQ(m.Folder, e.folder);
        EXPECT_EQ(m.OrigFolder, e.origFolder);
        EXPECT_EQ(m.SyncState, e.syncState);
    }

    // Loaded again, so the new names must have been saved by the rename itself.
    ASSERT_EQ(LoadAccountList(), "");
    TMailAccount back;
    GetAccountByName("Work", back);
    EXPECT_EQ(back.IncomingFolder, "New\\");
    EXPECT_EQ(back.SentFolder, "New\\Sent\\");
    EXPECT_EQ(back.SpamFolder, "New\\Sent\\");
    EXPECT_EQ(back.DeletedFolder, "AB\\");
}

TEST_F(FolderRenameTest, ARefusedOrUnknownRenameChangesNothing) {
    AddFolderSettings("A\\");
    FileMails({FolderMail("A\\", 1)});
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        // Tells whether the names were acceptable, not whether something was renamed: an unknown
        // folder gives true and still changes nothing.
        bool accepted;
    };
    for (const Case& c : {Case{"IntoItself", "A\\", "A\\B\\", false}, Case{"BadName", "A\\", "B\r\n", false},
                          Case{"Empty", "A\\", "", false}, Case{"Unknown", "X\\", "Y\\", true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RenameFolderSettings(c.from, c.to), c.accepted);
        EXPECT_EQ(Paths(), std::vector<std::string>{"A\\"});
        EXPECT_EQ(RecordWithId("1-<mail1@x>").Folder, "A\\");
        EXPECT_EQ(RecordWithId("1-<mail1@x>").SyncState, 0);
    }
}

TEST_F(FolderSettingsTest, RenamingInTheIndexAloneSavesAndKeepsTheFirstFolder) {
    TMailFile tomb = FolderMail("", 3);
    tomb.Deleted = true;
    FileMails({FolderMail("Old\\", 1), FolderMail("Other\\", 2), tomb});
    // No settings exist for this folder, and nothing here saves the index afterwards, so the load
    // that follows sees the new name only if this call wrote it.
    RenameFolderInIndex("Old\\", "New\\");
    LoadMailHeadList();
    EXPECT_EQ(RecordWithId("1-<mail1@x>").Folder, "New\\");
    EXPECT_EQ(RecordWithId("1-<mail1@x>").OrigFolder, "Old\\");
    EXPECT_EQ(RecordWithId("2-<mail2@x>").Folder, "Other\\");
    EXPECT_EQ(RecordWithId("3-<mail3@x>").SyncState, 0);
}

TEST(FolderPathsTest, SegmentsStripAndWholeSegmentContainment) {
    EXPECT_EQ(StripPathChars("a((b))"), "ab");
    EXPECT_EQ(StripPathChars("IN\\BOX (1)"), "INBOX 1");
    EXPECT_EQ(FolderSegments("A\\B\\"), (std::vector<std::string_view>{"A", "B"}));
    // A segment counts only once its backslash closes it, so the "B" at the end is dropped.
    EXPECT_EQ(FolderSegments("A\\B"), (std::vector<std::string_view>{"A"}));
    EXPECT_TRUE(IsInFolderTree("A\\B\\", "A\\"));
    EXPECT_TRUE(IsInFolderTree("A\\", "A\\"));
    EXPECT_FALSE(IsInFolderTree("AB\\", "A\\"));
    // Even without the closing backslash on the tree's path, "AB\" is not taken for a part of "A".
    EXPECT_FALSE(IsInFolderTree("AB\\", "A"));
}

} // namespace
} // namespace zora
