#pragma once
// A feed document read from its bytes: decoded to UTF-8, parsed as XML
// without loading anything (no DTD, no external entity, no network, the
// parser's normal limits), and its items and channel title taken out. Items
// are the elements named "item" anywhere in the document, in document order,
// matched by their qualified names, so that the items of RSS 1.0 in its
// default namespace are found as well as those of RSS 0.9x and 2.0; an Atom
// document has entries, not items, and gives none. Any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// The largest feed document read, in bytes.
constexpr std::size_t kMaxFeedBytes = 10 * 1024 * 1024;

// The four texts of an item, UTF-8: the first child element of each name's
// text content (entities resolved, markup dropped); '' without one.
struct FeedItem {
    std::string Title;
    std::string Description;
    std::string Content; // "content:encoded"
    std::string Link;
};

struct FeedDocument {
    bool Parsed = false;
    std::string Error;   // why it did not parse, with the line
    std::string Charset; // the charset its bytes were read in
    // The first "title" element of the document; without items the first
    // "title" child of the first "channel" element, when it has one.
    std::string ChannelTitle;
    std::vector<FeedItem> Items;
};

// The "encoding" of the XML declaration at the start of the bytes, lower
// case; '' when there is none. A declaration in UTF-16 or UTF-32 is read too.
std::string SniffXmlEncoding(std::string_view bytes);

// The charset the bytes are read in: the byte-order mark's, else the HTTP
// charset, else the declaration's, else UTF-8 (XML's default). A name that
// neither the program nor the system can convert counts as not given.
std::string FeedCharset(std::string_view bytes, std::string_view httpCharset);

FeedDocument ParseFeed(std::string_view bytes, std::string_view httpCharset = {});

} // namespace zora
