#pragma once
// The page the news window shows for a feed: a fixed head and body line,
// eight lines per item (its title, its content or else its description, its
// link) and an end line, joined with CR LF. Titles and links are escaped and
// the texts cleaned (feeds/feed_html.h), so that a feed adds text, layout,
// links and pictures to the page and nothing else. Any thread.

#include "feeds/feed_document.h"

#include <string>
#include <vector>

namespace zora {

// Relative links are resolved against baseUrl, the feed's address.
std::string BuildFeedPage(const std::vector<FeedItem>& items, int fontSize, const std::string& baseUrl = {});

} // namespace zora
