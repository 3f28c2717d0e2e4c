#pragma once
// Feed texts made safe to put into the feed page. A feed's description is
// HTML written by whoever runs the feed: it is shown as HTML, but only in
// the elements and attributes that lay out text, tables, lists, links and
// pictures; scripts, styles, frames, forms, plug-ins and everything that
// acts on its own go with their content. Links keep only http, https and
// mailto addresses, pictures only http, https and inline data. Any thread.

#include <string>
#include <string_view>

namespace zora {

// The HTML fragment (UTF-8) rebuilt from what is allowed, every element
// closed, so that nothing of it reaches past its own cell of the page. Links
// and pictures relative to baseUrl (the feed's address) are made absolute
// first.
std::string CleanFeedHtml(std::string_view html, const std::string& baseUrl = {});

// The address, when relative, resolved against baseUrl; else as it is (also
// when it cannot be resolved or there is no base).
std::string AbsoluteFeedAddress(const std::string& address, const std::string& baseUrl);

} // namespace zora
