// The timed check's comparison of what it found with what it saw before.

#include "feeds/feed_check.h"
#include "feeds/feeds_globals.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using Lines = std::vector<std::string>;

TEST(FeedCheck, ItemsAreNewByFeedNameAndTitle) {
    const Lines found = {"Planet", "A", "Planet", "A", "Daily", "B", "Planet", "C"};
    // The first check announces everything, the two equal items twice.
    EXPECT_EQ(NewFeedTickerLines(found, StringList()),
              (Lines{"Rss", "A", "Planet", "Rss", "A", "Planet", "Rss", "B", "Daily", "Rss", "C", "Planet"}));
    // Seen before: nothing; a changed title and a title seen under another feed: new.
    const StringList seen(found);
    EXPECT_TRUE(NewFeedTickerLines(found, seen).empty());
    EXPECT_EQ(NewFeedTickerLines({"Planet", "A!", "Planet", "B"}, seen),
              (Lines{"Rss", "A!", "Planet", "Rss", "B", "Planet"}));
    EXPECT_EQ(NewFeedTickerLines({"Planet", "a"}, seen), (Lines{"Rss", "a", "Planet"})); // exact bytes
}

TEST(FeedCheck, AFeedNotReadOnceKeepsWhatWasSeenOfIt) {
    const StringList seen(Lines{"Planet", "A", "Daily", "B"});
    const FeedCheckResult check{{"Daily", "B", "Daily", "C"}, {"Planet"}};
    const StringList next = SeenAfterCheck(check, seen);
    EXPECT_EQ(next.Lines(), (Lines{"Daily", "B", "Daily", "C", "Planet", "A"}));
    // When Planet is read again its old item is not announced again.
    EXPECT_TRUE(NewFeedTickerLines({"Planet", "A"}, next).empty());
}

TEST(FeedCheck, FolderEntriesAreNotRead) {
    FeedList =
        StringList(Lines{"News\\", "News\\", "http://a/", "News\\Planet", "http://b/", "http://b/", "odd"});
    const std::vector<FeedSource> feeds = FeedsToCheck();
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0].Name, "Planet");
    EXPECT_EQ(feeds[0].Url, "http://a/");
    EXPECT_EQ(feeds[1].Name, "http://b/");
    FeedList.Clear();
}

} // namespace
} // namespace zora
