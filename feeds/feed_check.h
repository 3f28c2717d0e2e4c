#pragma once
// The timed check of every feed: what it reads and what it announces. An
// item is new when no pair of the previous check has its feed's name and its
// title (exact bytes); each new item gives the ticker the three lines "Rss",
// its title and the feed's name. Main thread, apart from the reading.

#include "core/string_list.h"

#include <string>
#include <vector>

namespace zora {

struct FeedSource {
    std::string Name; // the last part of its path
    std::string Url;
};

// The feeds of FeedList, folder entries left out, in list order.
std::vector<FeedSource> FeedsToCheck();

// What one check found: the pairs (name, title, name, title, ...) of the
// feeds it read, and the names of the feeds it could not read.
struct FeedCheckResult {
    std::vector<std::string> Found;
    std::vector<std::string> Unread;
};

// The ticker lines for the found pairs (name, title, name, title, ...) that
// `seen` does not hold.
std::vector<std::string> NewFeedTickerLines(const std::vector<std::string>& found, const StringList& seen);

// The pairs to compare the next check with: those found, and those seen
// before of the feeds not read this time, so that a feed that could not be
// read once does not announce its old items again.
StringList SeenAfterCheck(const FeedCheckResult& result, const StringList& seen);

} // namespace zora
