#pragma once
// Process-wide state of the news feeds. Main thread only.

#include "core/string_list.h"

namespace zora {

// "RSSList.dat" held line for line: pairs of the feed's URL and its tree
// path; a folder entry's path (and URL line) ends with "\". UTF-8.
extern StringList FeedList;
// Pairs of the feed's name and an item's title found by the previous timed
// check; empty after start.
extern StringList SeenFeedItems;
// The HTML font size of the feed page, 1 to 7.
extern int FeedFontSize;

} // namespace zora
