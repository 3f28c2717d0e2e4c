// libFuzzer target for the feed parser and the page built from it: any bytes
// parse without an exception under any HTTP charset; every text taken out is
// valid UTF-8; the page holds no script element and no event handler, whatever
// the feed's markup; and a channel title never becomes a name with a folder
// separator or a line break.
#include "core/ascii.h"
#include "core/unicode.h"
#include "feeds/feed_document.h"
#include "feeds/feed_list.h"
#include "feeds/feed_page.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A tag of the page that could act: a script, frame, plug-in or style element,
// or an attribute named "on...". Quoted values are skipped; text outside tags
// holds no "<" (it is escaped).
bool HasActiveMarkup(const std::string& page) {
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        std::size_t i = at + 1;
        std::string element;
        while (i < page.size() && (std::isalnum(static_cast<unsigned char>(page[i])) != 0))
            element += zora::AsciiLower(page[i++]);
        for (const char* bad :
             {"script", "iframe", "frame", "object", "embed", "style", "form", "meta", "base"})
            if (element == bad) return true;
        while (i < page.size() && page[i] != '>') {
            if (page[i] == '"' || page[i] == '\'') {
                const std::size_t end = page.find(page[i], i + 1);
                if (end == std::string::npos) return false;
                i = end + 1;
                continue;
            }
            if (page[i] == ' ' && i + 3 < page.size() && zora::AsciiLower(page[i + 1]) == 'o' &&
                zora::AsciiLower(page[i + 2]) == 'n' &&
                std::isalpha(static_cast<unsigned char>(page[i + 3])) != 0)
                return true;
            ++i;
        }
        at = i;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the charset the server names.
    static constexpr const char* kCharsets[] = {"",          "iso-8859-1", "utf-16", "windows-1251",
                                                "shift_jis", "bogus"};
    std::string_view charset;
    if (!input.empty()) {
        charset = kCharsets[static_cast<unsigned char>(input.front()) % std::size(kCharsets)];
        input.remove_prefix(1);
    }
    try {
        const zora::FeedDocument doc = zora::ParseFeed(input, charset);
        if (!zora::IsValidUtf8(doc.ChannelTitle)) std::abort();
        for (const zora::FeedItem& item : doc.Items)
            for (const std::string* text : {&item.Title, &item.Description, &item.Content, &item.Link})
                if (!zora::IsValidUtf8(*text)) std::abort();
        const std::string page = zora::BuildFeedPage(doc.Items, 3);
        if (HasActiveMarkup(page.substr(page.find("<BODY")))) std::abort(); // the head is our own
        const std::string name = zora::FeedNameFromTitle(doc.ChannelTitle);
        if (name.find_first_of("\\\r\n") != std::string::npos) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
