/*
 * Defines the feeds' shared state, whose lists start out empty.
 */
#include "feeds/feeds_globals.h"

namespace zora {

StringList FeedList;
StringList SeenFeedItems;
int FeedFontSize = 3;

} // namespace zora
