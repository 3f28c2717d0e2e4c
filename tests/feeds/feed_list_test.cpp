// The feed list "RSSList.dat", the tree built from it, and the window's two
// settings files.

#include "core/core_globals.h"
#include "feeds/feed_list.h"
#include "feeds/feed_settings.h"
#include "feeds/feeds_globals.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

class FeedListTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserFolder = folder_.path() + "/";
        FeedList.Clear();
    }
    void TearDown() override { FeedList.Clear(); }

    void WriteList(const std::string& bytes) { folder_.write("RSSList.dat", bytes); }
    std::string ListFile() const { return folder_.read("RSSList.dat"); }

    // The tree as indented captions, with "*" for a feed.
    std::string Tree() {
        FolderTree tree;
        BuildFeedTree(tree);
        std::string out;
        const std::function<void(const FolderNode&, int)> show = [&](const FolderNode& n, int depth) {
            out += std::string(2 * depth, ' ') + n.Caption + (n.ImageIndex == feed_image::Feed ? "*" : "") +
                   "\n";
            for (const auto& c : n.Children)
                show(*c, depth + 1);
        };
        for (const auto& top : tree.TopNodes())
            show(*top, 0);
        return out;
    }

    test::TempDir folder_;
};

TEST_F(FeedListTest, AFeedAddedUnderAFolderTakesItsChannelTitleAsItsName) {
    ASSERT_TRUE(StoreFeed("News\\", "News\\"));
    ASSERT_TRUE(StoreFeed(NewFeedPath("News", "http://a.example/rss"), "http://a.example/rss"));
    EXPECT_EQ(ListFile(), "News\\\r\nNews\\\r\nhttp://a.example/rss\r\nNews\\http://a.example/rss\r\n");
    EXPECT_EQ(FeedUrlOfPath("News\\http://a.example/rss"), "http://a.example/rss");

    ASSERT_TRUE(StoreFeed("Daily Planet", "http://a.example/rss"));
    EXPECT_EQ(FeedList[3], "News\\Daily Planet");
    EXPECT_EQ(Tree(), "\\\n  News\n    Daily Planet*\n");
    LoadFeedList(); // what was saved reads back
    EXPECT_EQ(FeedList.Lines(),
              (std::vector<std::string>{"News\\", "News\\", "http://a.example/rss", "News\\Daily Planet"}));
}

TEST_F(FeedListTest, ChannelTitlesNeverBecomeFoldersOrLineBreaks) {
    // A title is outside input: a "\" would nest folders, a line break
    // would shift every pair after it in the file.
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Evil\\Nested\\Title", "Evil/Nested/Title"},
        {"Two\r\nLines", "Two Lines"},
        {"  Blanks\t\tand\x01"
         "controls  ",
         "Blanks and controls"},
        {"Sep\xE2\x80\xA8"
         "arated",
         "Sep arated"},
        {"\r\n\t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedNameFromTitle(c.title), c.name) << c.title;
    EXPECT_EQ(FeedNameFromTitle(std::string(300, 'x')).size(), 200u);
    EXPECT_EQ(FeedNameFromTitle(std::string(199, 'x') + "\xC3\xA9"), std::string(199, 'x')); // whole letters

    StoreFeed("http://a.example/", "http://a.example/");
    StoreFeed("http://b.example/", "http://b.example/");
    StoreFeed("Evil\\Nested\r\nhttp://c.example/", "http://a.example/");
    EXPECT_EQ(FeedList.Count(), 4u);
    EXPECT_EQ(FeedList[1], "Evil/Nested http://c.example/");
    EXPECT_EQ(FeedList[2], "http://b.example/");
    EXPECT_FALSE(StoreFeed("\r\n", "http://b.example/")); // nothing left of it: the name stays
    EXPECT_EQ(FeedList[3], "http://b.example/");
}

TEST_F(FeedListTest, TwoFeedsWithOneTitleKeepTwoNodes) {
    StoreFeed("http://a.example/", "http://a.example/");
    StoreFeed("http://b.example/", "http://b.example/");
    StoreFeed("Planet", "http://a.example/");
    EXPECT_FALSE(StoreFeed("Planet", "http://b.example/"));
    EXPECT_FALSE(StoreFeed("Planet (2)", "http://b.example/")); // the tree reads it as the same node
    EXPECT_EQ(FeedUrlOfPath("Planet"), "http://a.example/");
    EXPECT_EQ(FeedUrlOfPath("http://b.example/"), "http://b.example/");
    // Nor may a feed take the name of a folder.
    StoreFeed("Local\\", "Local\\");
    EXPECT_FALSE(StoreFeed("Local", "http://b.example/"));
    EXPECT_EQ(Tree(), "\\\n  http://b.example/*\n  Local\n  Planet*\n");
}

TEST_F(FeedListTest, TheTreeFollowsThePathsAsTheyStand) {
    // Written by hand or by an older version: the tree shows what is there.
    WriteList("u1\r\nbeta\\x\r\nu2\r\nalpha\\y\r\nNews\\Local\\\r\nNews\\Local\\\r\nu3\r\nNews\\Daily (2)\r\n"
              "u4\r\nNews\\Daily\r\nu5\r\nNews\\Local\r\nlonely");
    LoadFeedList();
    EXPECT_EQ(FeedList.Count(), 13u);
    EXPECT_EQ(FeedUrlOfPath("lonely"), ""); // the last line has no partner
    EXPECT_EQ(Tree(), "\\\n"
                      "  alpha\n    y*\n"
                      "  beta\n    x*\n"
                      "  News\n"
                      "    Daily*\n"  // "Daily (2)" shares its node
                      "    Local\n"); // the folder entry sorts after the feed of its name
    EXPECT_EQ(FeedUrlOfPath("News\\Daily"), "u4");

    // Deleting a folder removes its own entry only; its feeds keep it.
    DeleteFeed("News\\Local\\");
    EXPECT_EQ(FeedList.Count(), 11u);
    DeleteFeed("\\"); // the top node: nothing
    DeleteFeed("no such path");
    EXPECT_EQ(FeedList.Count(), 11u);
    EXPECT_EQ(ListFile(), "u1\r\nbeta\\x\r\nu2\r\nalpha\\y\r\nu3\r\nNews\\Daily (2)\r\nu4\r\nNews\\Daily\r\n"
                          "u5\r\nNews\\Local\r\nlonely\r\n");
}

TEST_F(FeedListTest, LookUpsAndNewEntries) {
    WriteList("u\r\nA\r\nv\r\nA\r\n");
    LoadFeedList();
    EXPECT_EQ(FeedUrlOfPath("A"), "v"); // the last of several
    EXPECT_FALSE(IsFeedUrlNew("u"));
    EXPECT_TRUE(IsFeedUrlNew("w"));
    EXPECT_EQ(FeedNameOfPath("News\\Local\\Planet"), "Planet");
    EXPECT_EQ(FeedNameOfPath("Planet"), "Planet");
    EXPECT_EQ(NewFeedPath("\\", "http://x/"), "http://x/");
    EXPECT_EQ(NewFeedPath("News\\Local", "http://x/"), "News\\Local\\http://x/");
    EXPECT_EQ(NewFolderEntry("\\", "News"), "News\\");
    EXPECT_EQ(NewFolderEntry("News", "Local"), "News\\Local\\");
    EXPECT_FALSE(StoreFeed("", "u"));
    EXPECT_FALSE(StoreFeed("A", ""));
}

TEST_F(FeedListTest, NoFileIsAnEmptyListAndAFailedSaveKeepsTheList) {
    FeedList.Add("stale");
    LoadFeedList();
    EXPECT_TRUE(FeedList.Empty());
    EXPECT_EQ(Tree(), "\\\n");

    StoreFeed("http://a.example/", "http://a.example/");
    UserFolder = folder_.file("missing/folder/");
    EXPECT_ANY_THROW(StoreFeed("Title", "http://a.example/"));
    EXPECT_EQ(FeedList[1], "http://a.example/");
    EXPECT_ANY_THROW(DeleteFeed("http://a.example/"));
    EXPECT_EQ(FeedList.Count(), 2u);
}

TEST(FeedSettings, TheThreeLinesAndWhatIsLeftOfAShortFile) {
    const struct {
        std::vector<std::string> lines;
        std::size_t applied;
        bool check;
        const char* minutes;
        int size;
    } cases[] = {
        {{"True", "10", "5"}, 3, true, "10", 5}, {{"False", "x", "2"}, 3, false, "x", 2},
        {{"True", "7"}, 2, true, "7", 3},        {{"True", "7", "big"}, 2, true, "7", 3},
        {{"True", "7", "12"}, 3, true, "7", 7},  {{}, 0, false, "3", 3},
    };
    for (const auto& c : cases) {
        RssSettings s;
        EXPECT_EQ(ReadRssSettingsLines(c.lines, s), c.applied);
        EXPECT_EQ(s.AutoCheck, c.check);
        EXPECT_EQ(s.Minutes, c.minutes);
        EXPECT_EQ(s.FontSize, c.size);
    }
    EXPECT_EQ(RssSettingsLines({true, "15", 4}), (std::vector<std::string>{"True", "15", "4"}));
}

TEST(FeedSettings, TheCheckIntervalIsAtLeastAMinute) {
    using std::chrono::minutes;
    EXPECT_EQ(FeedCheckInterval("3"), minutes(3));
    EXPECT_EQ(FeedCheckInterval("0"), minutes(1)); // 0 would check without a pause
    EXPECT_EQ(FeedCheckInterval("-5"), minutes(1));
    EXPECT_EQ(FeedCheckInterval("ten"), minutes(3));
    EXPECT_EQ(FeedCheckInterval(""), minutes(3));
    EXPECT_EQ(FeedCheckInterval("99999999"), minutes(7 * 24 * 60)); // no overflow of the timer
}

TEST(FeedSettings, FilesInTheProfile) {
    test::TempDir folder;
    UserFolder = folder.path() + "/";
    RssSettings s;
    EXPECT_EQ(LoadRssSettings(s), 0u);
    SaveRssSettings({true, "5", 6});
    EXPECT_EQ(folder.read("RssSettings.dat"), "True\r\n5\r\n6\r\n");
    EXPECT_EQ(LoadRssSettings(s), 3u);
    EXPECT_EQ(s.FontSize, 6);

    EXPECT_TRUE(LoadFeedFolderState().empty());
    SaveFeedFolderState({"\\", "News", "News\\Local"});
    EXPECT_EQ(folder.read("RSSFolderState.dat"), "\\\r\nNews\r\nNews\\Local\r\n");
    EXPECT_EQ(LoadFeedFolderState(), (std::vector<std::string>{"\\", "News", "News\\Local"}));
}

} // namespace
} // namespace zora
