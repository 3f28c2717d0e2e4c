/*
 * Works on flat lists of line pairs, stepping by two and leaving out an unpaired last line.
 * FeedsToCheck supplies what to read, NewFeedTickerLines compares the findings with the previous
 * pairs, and SeenAfterCheck builds the pairs for the next round, so the ticker lines must be made
 * before the old list is replaced.
 */
#include "feeds/feed_check.h"

#include "feeds/feed_list.h"
#include "feeds/feeds_globals.h"

#include <set>
#include <utility>

namespace zora {

std::vector<FeedSource> FeedsToCheck() {
    std::vector<FeedSource> feeds;
    for (std::size_t i = 0; i + 1 < FeedList.Count(); i += 2) {
        const std::string& path = FeedList[i + 1];
        // A path ending in "\" marks a folder entry.
        if (!path.empty() && path.back() == '\\') continue;
        feeds.push_back({FeedNameOfPath(path), FeedList[i]});
    }
    return feeds;
}

std::vector<std::string> NewFeedTickerLines(const std::vector<std::string>& found, const StringList& seen) {
    std::set<std::pair<std::string, std::string>> known;
    for (std::size_t i = 0; i + 1 < seen.Count(); i += 2)
        known.emplace(seen[i], seen[i + 1]);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i + 1 < found.size(); i += 2) {
        if (known.count({found[i], found[i + 1]}) != 0) continue;
        // The order turns round here: pairs hold name then title, the ticker takes title then
        // name.
        lines.insert(lines.end(), {"Rss", found[i + 1], found[i]});
    }
    return lines;
}

StringList SeenAfterCheck(const FeedCheckResult& result, const StringList& seen) {
    StringList next(result.Found);
    const std::set<std::string> unread(result.Unread.begin(), result.Unread.end());
    for (std::size_t i = 0; i + 1 < seen.Count(); i += 2) {
        // Old pairs of a feed that was read are dropped, as its current ones are already in Found.
        if (unread.count(seen[i]) == 0) continue;
        next.Add(seen[i]);
        next.Add(seen[i + 1]);
    }
    return next;
}

} // namespace zora
