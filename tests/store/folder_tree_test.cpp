/*
 * Checks how the folder tree is built from folder settings, the message index and the list of
 * unread marks, and how it stays in step afterwards. The tests file mails and marks, call
 * RebuildFolderTree, and compare captions, images and the marks that remain. Later tests change
 * captions without a rebuild, directly or through changes posted by a worker thread, and look
 * nodes up by path. The tree, index, mark list and role lists are globals, so the order of set-up,
 * rebuild and check matters: a new mail or setting shows in the tree after the next rebuild.
 */
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "store/account_folders.h"
#include "store/folder_counters.h"
#include "store/folder_paths.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/unread_list.h"
#include "tests/store/store_fixture.h"

#include <functional>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::FileMails;
using test::FolderMail;

namespace image = folder_image;

// Every node as "path: caption [image]", depth first.
std::vector<std::string> Shown() {
    std::vector<std::string> out;
    // The walk is held in a std::function because a lambda has no name of its own to call itself
    // by; it captures itself by reference, which is sound as it runs only while this function is
    // active.
    const std::function<void(const FolderNode&)> walk = [&](const FolderNode& n) {
        out.push_back(FolderPathOfNode(n) + ": " + n.Caption + " [" + std::to_string(n.ImageIndex) + "]");
        for (const auto& c : n.Children)
            walk(*c);
    };
    for (const auto& top : FolderTreeNodes.TopNodes())
        walk(*top);
    return out;
}

// Switches between captions with two counters, as in "Inbox (1/2)" for new and total, and captions
// with the new counter alone, as in "Inbox (1)". The tests rebuild or set a caption afterwards to
// see the effect.
void ShowCounts(bool on) {
    ChangeSettings([on](Settings& s) { s.ShowFolderCounts = on; });
}

class FolderTreeTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
    }
    static void Folders(std::initializer_list<const char*> paths) {
        // ASSERT_TRUE returns from this helper alone, so a folder that can't be added marks the
        // test as failed while the test body still runs on.
        for (const char* p : paths)
            ASSERT_TRUE(AddFolderSettings(p));
    }
    static void MarkUnread(const TMailFile& m) { AppendUnread(m); }
};

// Inbox: one unread, one read; Outbox (a to-send folder): one read; Lists
// counts all; a tombstone and a mail in a folder without settings.
TEST_F(FolderTreeTest, CountersFollowTheNewMailRuleWithAndWithoutTotals) {
    Folders({"Inbox\\", "Outbox\\", "Lists\\", "Inbox\\Sub\\"});
    TFolder lists;
    LoadFolderSettings("Lists\\", lists);
    lists.CountAllMails = true;
    SaveFolderSettings(lists);
    SendFolderPairs = StringList({"Outbox\\", "Sent\\"});
    TMailFile unread = FolderMail("Inbox\\", 1);
    TMailFile tomb = FolderMail("", 6);
    tomb.Deleted = true;
    TMailFile elsewhere = FolderMail("Gone\\", 7);
    FileMails({unread, FolderMail("Inbox\\", 2), FolderMail("Outbox\\", 3), FolderMail("Lists\\", 4),
               FolderMail("Lists\\", 5), tomb, elsewhere, FolderMail("\\", 8)});
    MarkUnread(unread);
    MarkUnread(elsewhere);

    RebuildFolderTree();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\\: \\ (0/1) [5]", "Inbox: Inbox (1/2) [5]",
                                                 "Inbox\\Sub: Sub (0/0) [5]", "Lists: Lists (2/2) [5]",
                                                 "Outbox: Outbox (1/1) [8]"}));

    ShowCounts(false);
    // Hiding the totals changes the form of the caption but not the rule behind it: the number
    // left is the same new count as before, such as 1 for Inbox and 2 for Lists.
    RebuildFolderTree();
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"\\: \\ (0) [5]", "Inbox: Inbox (1) [5]", "Inbox\\Sub: Sub (0) [5]",
                                        "Lists: Lists (2) [5]", "Outbox: Outbox (1) [8]"}));

    // The mark of the live mail in a folder without settings stayed with
    // the counters shown and off; only the removed mail's mark would go.
    EXPECT_TRUE(
        FindUnread(elsewhere.Subject, elsewhere.From, FormatDayCount(elsewhere.Date), elsewhere.Id, false));
    EXPECT_TRUE(FindUnread(unread.Subject, unread.From, FormatDayCount(unread.Date), unread.Id, false));
}

TEST_F(FolderTreeTest, OnlyMarksOfMailsThatAreGoneOrRemovedAreDropped) {
    Folders({"Inbox\\"});
    TMailFile live = FolderMail("Inbox\\", 1);
    TMailFile removed = FolderMail("", 2);
    removed.Deleted = true;
    TMailFile gone = FolderMail("Inbox\\", 3);
    FileMails({live, removed});
    // Of the four marks one survives. The removed mail is a tombstone, the third mark has no
    // record in the index, and the single live mail can use up just one of its two equal marks.
    for (const TMailFile& m : {live, removed, gone, live}) // the second mark of `live` has no mail
        MarkUnread(m);

    RebuildFolderTree();
    EXPECT_EQ(FolderTreeNodes.Root()->Children.at(0)->Caption, "Inbox (1/1)");
    // Reading the list again from storage shows that the rebuild saved the shortened list and did
    // not merely trim it in memory. A mark takes up four lines: subject, sender, date and Id.
    LoadUnreadList(); // as written
    EXPECT_EQ(UnreadList.Lines(),
              (std::vector<std::string>{live.Subject, live.From, FormatDayCount(live.Date), live.Id}));
}

// Many mails and marks sharing a few Ids, under a key: each mail, topmost
// first, takes the first mark in list order with its four texts, and the
// marks no mail took are dropped.
TEST_F(FolderTreeTest, MailsAndMarksOfSharedIdsPairOneToOne) {
    UseKey("tree key");
    // SetUp has loaded the index before the key was set, so it is loaded once more under the key.
    LoadMailHeadList();
    Folders({"A\\", "B\\"});
    // A fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 rng(8);
    std::vector<TMailFile> mails; // topmost first
    for (int n = 0; n < 300; ++n) {
        // Seven mail numbers and five Ids make at most 35 combinations for 300 mails, so many
        // mails agree in both and differ at most in folder or tombstone state. Matching by Id
        // alone would then pair the wrong mails and marks.
        TMailFile m = FolderMail(rng() % 2 ? "A\\" : "B\\", static_cast<int>(rng() % 7));
        m.Id = std::to_string(rng() % 5) + "-<shared@x>";
        m.Deleted = rng() % 9 == 0;
        mails.push_back(m);
    }
    FileMails(mails);
    std::vector<TMailFile> marked;
    for (int n = 0; n < 200; ++n) {
        // Marks are drawn from tombstones too. Such a mark isn't lost for certain, because a live
        // mail with the same four texts may take it.
        marked.push_back(mails[rng() % mails.size()]);
        if (rng() % 4 == 0) marked.back().Subject += " elsewhere"; // a mark of no mail
        AppendUnreadMark(marked.back());
    }

    std::vector<bool> taken(marked.size());
    std::map<std::string, long> unread;
    for (const TMailFile& m : mails) {
        if (m.Deleted) continue;
        // The mail's date passes through RoundToIndexDate before it is formatted, while the mark's
        // date is formatted directly. Without that step, dates that agree in the index could
        // differ here as text.
        for (std::size_t k = 0; k < marked.size(); ++k)
            if (!taken[k] && marked[k].Id == m.Id && marked[k].Subject == m.Subject &&
                marked[k].From == m.From &&
                FormatDayCount(marked[k].Date) == FormatDayCount(RoundToIndexDate(m.Date))) {
                taken[k] = true;
                ++unread[m.Folder];
                break;
            }
    }
    // Each mark no mail took goes, as the first of the list with its texts.
    std::vector<std::vector<std::string>> kept;
    for (const TMailFile& m : marked)
        kept.push_back({m.Subject, m.From, FormatDayCount(m.Date), m.Id});
    // An untaken mark is erased by its texts, not by its position k. With marks X, Y, X where the
    // first X and Y are taken, the third is left over, but the first X is the one erased, leaving
    // Y, X. The search can't come up empty, since a group is erased at most as often as it occurs.
    for (std::size_t k = 0; k < marked.size(); ++k)
        if (!taken[k])
            kept.erase(std::find(kept.begin(), kept.end(),
                                 std::vector<std::string>{marked[k].Subject, marked[k].From,
                                                          FormatDayCount(marked[k].Date), marked[k].Id}));
    std::vector<std::string> keptLines;
    for (const auto& group : kept)
        keptLines.insert(keptLines.end(), group.begin(), group.end());

    RebuildFolderTree();
    const auto& folders = FolderTreeNodes.Root()->Children;
    ASSERT_EQ(folders.size(), 2u);
    for (const auto& node : folders) {
        const std::string name = StripFolderCounter(node->Caption);
        // Cuts the new count out of the caption. For "A (12/150)" the name has length 1, so the
        // text starts at 3, past the blank and the parenthesis; the slash is at 5, and 5 - 1 - 2
        // gives the two characters "12".
        EXPECT_EQ(node->Caption.substr(name.size() + 2, node->Caption.find('/') - name.size() - 2),
                  std::to_string(unread[name + "\\"]))
            << node->Caption;
    }
    EXPECT_EQ(UnreadList.Lines(), keptLines);
}

TEST_F(FolderTreeTest, AnEmptyStoreShowsTheRootAloneAndMissingParentsGetZeroNodes) {
    RebuildFolderTree();
    EXPECT_EQ(Shown(), std::vector<std::string>{"\\: \\ (0/0) [5]"});
    ShowCounts(false);
    RebuildFolderTree();
    EXPECT_EQ(Shown(), std::vector<std::string>{"\\: \\ (0) [5]"});

    ShowCounts(true);
    Folders({"A\\B\\", "Project (2008)\\"});
    FileMails({FolderMail("A\\B\\", 1), FolderMail("A\\", 2), FolderMail("Project (2008)\\", 3)});
    RebuildFolderTree();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\\: \\ (0/0) [5]", "A: A (0/1) [5]", "A\\B: B (0/1) [5]",
                                                 "Project (2008): Project (2008) (0/1) [5]"}));
    // The lookup has to drop just the last group of "Project (2008) (0/1)"; dropping both would
    // leave "Project" and miss the node.
    EXPECT_EQ(FindFolderNode("Project (2008)\\"), FolderTreeNodes.Root()->Children.at(1).get());
}

TEST_F(FolderTreeTest, ImagesFollowTheFolderRoles) {
    Folders({"Trash\\", "Junk\\", "Outbox\\", "Inbox\\", "Sent\\", "Plain\\", "Acc\\"});
    DeletedFoldersList = StringList({"Trash\\", "Acc\\"}); // "Acc\" is a name here, not a folder
    SendFolderPairs = StringList({"Outbox\\", "Sent\\"});
    AccountFolders.IsAccountSpamFolder = [](const std::string& p) { return p == "Junk\\" || p == "Trash\\"; };
    AccountFolders.IsAccountInboxFolder = [](const std::string& p) {
        return p == "Inbox\\" || p == "Outbox\\";
    };
    AccountFolders.IsAccountSentFolder = [](const std::string& p) { return p == "Sent\\" || p == "Inbox\\"; };
    RebuildFolderTree();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\\: \\ (0/0) [5]", "Acc: Acc (0/0) [5]",
                                                 "Inbox: Inbox (0/0) [14]", "Junk: Junk (0/0) [11]",
                                                 "Outbox: Outbox (0/0) [8]", "Plain: Plain (0/0) [5]",
                                                 "Sent: Sent (0/0) [13]", "Trash: Trash (0/0) [6]"}));
    for (const auto& child : FolderTreeNodes.Root()->Children)
        EXPECT_EQ(child->SelectedIndex, child->ImageIndex);

    struct Case {
        const char* name;
        std::function<void()> set;
        int image;
    };
    const std::vector<Case> root{
        {"DeletedItems",
         [] {
             DeletedFoldersList = StringList({"\\", "Acc"});
         },
         image::DeletedItems},
        {"Spam",
         [] { AccountFolders.IsAccountSpamFolder = [](const std::string& p) { return p == "\\\\"; }; },
         image::Spam},
        {"SentFolderOfAPair",
         [] {
             SendFolderPairs = StringList({"Outbox\\", "\\"});
         },
         image::ToSend},
        {"Inbox",
         [] { AccountFolders.IsAccountInboxFolder = [](const std::string& p) { return p == "\\\\"; }; },
         image::Inbox},
        {"Sent",
         [] { AccountFolders.IsAccountSentFolder = [](const std::string& p) { return p == "\\\\"; }; },
         image::Sent},
    };
    for (const Case& c : root) {
        SCOPED_TRACE(c.name);
        // The roles of the previous case are cleared first, so that the image can come only from
        // the one role set next.
        DeletedFoldersList.Clear();
        SendFolderPairs.Clear();
        AccountFolders = {};
        c.set();
        RebuildFolderTree();
        EXPECT_EQ(FolderTreeNodes.Root()->ImageIndex, c.image);
    }
}

TEST_F(FolderTreeTest, ARebuildKeepsExpandedNodesSelectionAndTopAndMarksTheSelected) {
    Folders({"A\\", "A\\B\\", "Deleted\\", "C\\"});
    RebuildFolderTree();
    FolderNode* a = FindFolderNode("A\\");
    a->Expanded = true;
    FolderTreeNodes.Root()->Expanded = true;
    FolderTreeNodes.Selected = FindFolderNode("Deleted\\");
    FolderTreeNodes.TopItem = FindFolderNode("A\\B\\");

    // State is carried over by path. The checks below look the nodes up again instead of using the
    // pointer taken before this rebuild, so they hold even when the rebuild makes new nodes.
    RebuildFolderTree();
    EXPECT_NE(FindFolderNode("A\\"), nullptr);
    EXPECT_TRUE(FindFolderNode("A\\")->Expanded);
    EXPECT_TRUE(FolderTreeNodes.Root()->Expanded);
    EXPECT_FALSE(FindFolderNode("C\\")->Expanded);
    ASSERT_EQ(FolderTreeNodes.Selected, FindFolderNode("Deleted\\"));
    EXPECT_EQ(FolderTreeNodes.Selected->ImageIndex, image::SelectedDeleted);
    EXPECT_EQ(FolderTreeNodes.TopItem, FindFolderNode("A\\B\\"));

    FolderTreeNodes.Selected = FindFolderNode("C\\");
    RebuildFolderTree();
    EXPECT_EQ(FolderTreeNodes.Selected->ImageIndex, image::SelectedOpen);
    EXPECT_EQ(FindFolderNode("Deleted\\")->ImageIndex, image::Plain);
}

TEST_F(FolderTreeTest, ADamagedDateLineLeavesTheTreeAsItWas) {
    Folders({"Inbox\\"});
    TMailFile m = FolderMail("Inbox\\", 1);
    FileMails({m});
    MarkUnread(m); // only a mail that may be unread has its date read
    RebuildFolderTree();
    // The line still decodes, but "x" is no date, so the failure comes while the index is being
    // read. The old caption checked below shows that the tree isn't changed before that reading
    // has succeeded.
    MailHeadList.SetLine(index_line::Date, EncodeStoreLine("x"));
    EXPECT_THROW(RebuildFolderTree(), StoreError);
    EXPECT_EQ(FolderTreeNodes.Root()->Children.at(0)->Caption, "Inbox (1/1)");
    // Proves that the exception released the index lock. Another thread has to try it, as a
    // recursive lock would let the throwing thread in again; were the lock still held, join would
    // not return.
    std::thread([] { LockGuard lock(MailHeadLock); }).join();
}

TEST_F(FolderTreeTest, CaptionChangesFollowTheCounterSetting) {
    Folders({"Inbox\\"});
    struct Case {
        const char* name;
        bool twoCounters;
        std::string caption;
        long delta;
        bool changeNew, changeTotal;
        std::string after;
    };
    // A caption changes only if its form fits the setting and its counters are numbers; otherwise
    // it stays as it is. With one counter shown there is no total to alter, so a change of the
    // total alone does nothing. A counter stops at zero: 0 with a delta of -1 stays 0.
    const std::vector<Case> cases{
        {"Both", true, "Inbox (3/10)", 1, true, true, "Inbox (4/11)"},
        {"NewOnly", true, "Inbox (3/10)", -1, true, false, "Inbox (2/10)"},
        {"TotalOnly", true, "Inbox (3/10)", -1, false, true, "Inbox (3/9)"},
        {"Neither", true, "Inbox (3/10)", 5, false, false, "Inbox (3/10)"},
        {"NeverBelowZero", true, "Inbox (0/0)", -1, true, true, "Inbox (0/0)"},
        {"OneCounter", false, "Inbox (3)", 1, true, true, "Inbox (4)"},
        {"OneCounterTotalOnly", false, "Inbox (3)", 1, false, true, "Inbox (3)"},
        {"OneCounterFormWhileShown", true, "Inbox (3)", 1, true, true, "Inbox (3)"},
        {"TwoCounterFormWhileHidden", false, "Inbox (3/10)", 1, true, true, "Inbox (3/10)"},
        {"NotANumber", true, "Inbox (x/10)", 1, true, true, "Inbox (x/10)"},
        {"NoCounter", true, "Inbox", 1, true, true, "Inbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildFolderTree();
        ShowCounts(c.twoCounters);
        FolderNode* node = FolderTreeNodes.Root()->Children.at(0).get();
        // The caption is written over by hand after the rebuild, so that the case's own text and
        // not the real count is what gets changed.
        node->Caption = c.caption;
        UpdateFolderCaption("Inbox\\", c.delta, c.changeNew, c.changeTotal);
        EXPECT_EQ(node->Caption, c.after);
        ShowCounts(true);
    }
    UpdateFolderCaption("Unknown\\", 1, true, true); // nothing to change
}

TEST_F(FolderTreeTest, WorkersPostCaptionChangesThatTheMainThreadApplies) {
    Folders({"Inbox\\"});
    RebuildFolderTree();
    int woken = 0;
    SetPostedCaptionWaker([&woken] { ++woken; });
    std::thread([] {
        for (int i = 0; i < 3; ++i)
            PostFolderCaptionChange("Inbox\\", 1, true, true);
    }).join();
    // There is one wake for each post. The plain int needs no lock, because join orders the
    // worker's steps before this read.
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(FindFolderNode("Inbox\\")->Caption, "Inbox (0/0)") << "not before the main thread applies them";
    ApplyPostedFolderCaptionChanges();
    EXPECT_EQ(FindFolderNode("Inbox\\")->Caption, "Inbox (3/3)");
    // The waker holds a reference to the local counter, so it must be taken out before the test
    // returns; a later post would otherwise write to a variable that is gone.
    SetPostedCaptionWaker({});
}

TEST_F(FolderTreeTest, NodesAndPathsMapBothWays) {
    FolderTree& tree = FolderTreeNodes;
    FolderNode& root = tree.AddTopNode("\\ (0/0)");
    FolderNode& first = FolderTree::AddChild(root, "Twin (0/1)");
    FolderNode& second = FolderTree::AddChild(root, "Twin (2/2)");
    FolderNode& deep = FolderTree::AddChild(second, "Deep (0/0)");
    EXPECT_EQ(FindChildFolderNode(root, "Twin"), 1) << "the last of equal names";
    EXPECT_EQ(FindChildFolderNode(root, "None"), -1);
    EXPECT_EQ(FindFolderNode("Twin\\"), &first) << "the first of equal names";
    EXPECT_EQ(FindFolderNode("\\"), &root);
    EXPECT_EQ(FindFolderNode("Twin\\Deep\\"), nullptr) << "the first Twin has no children";
    // The path is made from the names of the parents, so a node below the second Twin gets a path
    // that leads the lookup to the first Twin. Path and node map back to each other only where
    // siblings have different names.
    EXPECT_EQ(FolderPathOfNode(deep), "Twin\\Deep");
    EXPECT_EQ(FolderPathOfNode(root), "\\");

    // The last group in parentheses is cut only when the caption ends in one: "A (1) (0/0)" keeps
    // its "(1)". A closing parenthesis without an opening one, as in "x)", leaves an empty name.
    for (const auto& [caption, name] : std::vector<std::pair<std::string, std::string>>{
             {"Inbox (3/10)", "Inbox"}, {"Inbox", "Inbox"}, {"x)", ""}, {"A (1) (0/0)", "A (1)"}, {"", ""}})
        EXPECT_EQ(StripFolderCounter(caption), name) << caption;
}

TEST_F(FolderTreeTest, BoldWhenTheNodeOrANodeBelowHasNewMail) {
    FolderTree& tree = FolderTreeNodes;
    FolderNode& root = tree.AddTopNode("\\ (0/0)");
    FolderNode& parent = FolderTree::AddChild(root, "Parent (0/5)");
    FolderNode& child = FolderTree::AddChild(parent, "Child (2/7)");
    FolderNode& quiet = FolderTree::AddChild(root, "Quiet (0)");
    FolderNode& bare = FolderTree::AddChild(root, "\\");
    // The parent's own count is 0, so the answer comes from the child's 2, and the root gets it
    // from two levels down. A caption without a counter, like the bare "\", counts as having none.
    EXPECT_TRUE(FolderHasUnread(parent));
    EXPECT_TRUE(FolderHasUnread(child));
    EXPECT_TRUE(FolderHasUnread(root));
    EXPECT_FALSE(FolderHasUnread(quiet));
    EXPECT_FALSE(FolderHasUnread(bare));
    ChangeSettings([](Settings& s) { s.BoldUnreadFolders = false; });
    EXPECT_FALSE(FolderHasUnread(child));
}

TEST_F(FolderTreeTest, TheNewMailRuleAsOneTable) {
    Folders({"All\\", "Plain\\"});
    TFolder all;
    LoadFolderSettings("All\\", all);
    all.CountAllMails = true;
    SaveFolderSettings(all);
    SendFolderPairs = StringList({"Outbox\\", "Sent\\"});
    struct Case {
        const char* folder;
        bool unread, isNew;
    };
    // The unread flag decides for ordinary folders and for those without settings. A to-send
    // folder and one with CountAllMails count a read mail as new too; the sent folder of a pair
    // does not.
    for (const Case& c :
         {Case{"Plain\\", false, false}, Case{"Plain\\", true, true}, Case{"Outbox\\", false, true},
          Case{"Sent\\", false, false}, Case{"All\\", false, true}, Case{"Unknown\\", true, true}}) {
        SCOPED_TRACE(std::string(c.folder) + (c.unread ? " unread" : " read"));
        EXPECT_EQ(CountsAsNew(c.folder, c.unread), c.isNew);
    }
}

} // namespace
} // namespace zora
