/*
 * Pins how escaped URLs turn into plain text and how local paths turn into file URLs, with table
 * rows that name the failing input.
 */
#include "core/url_escapes.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(DecodeUrlEscapes, DecodesOnlyWholeEscapes) {
    // Decoding works on bytes: `%C3%A9` gives two bytes that together form one UTF-8 letter. The
    // `%00` row builds its string by length, because a plain literal would compare as empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"mailto:a%20b@example.org", "mailto:a b@example.org"},
        {"no escapes here", "no escapes here"},
        {"ends in %", "ends in %"},
        {"ends in %4", "ends in %4"},
        {"%zz stays", "%zz stays"},
        {"%4g stays", "%4g stays"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"%41%42", "AB"},
        {"%2541", "%41"}, // decoded once, not again
        {"x%26y%3Dz", "x&y=z"},
        {"%00", std::string(1, '\0')},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(DecodeUrlEscapes(url), expected) << url;
}

// An empty URL returns false and leaves `out` alone, while a decoded one replaces the old text
// instead of being appended to it.
TEST(DecodeUrlEscapes, IntoLeavesTheTextOfAnEmptyUrl) {
    std::string out = "kept";
    EXPECT_FALSE(DecodeUrlEscapesInto("", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(DecodeUrlEscapesInto("a%20b", out));
    EXPECT_EQ(out, "a b");
}

TEST(CanonicalizeUrl, LocalPathsBecomeFileUrls) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/home/u/my pic.png", "file:///home/u/my%20pic.png"},
        {"C:\\Bilder\\b\xC3\xA4r.gif", "file:///C:/Bilder/b%C3%A4r.gif"},
        {"/a\"<b>.png", "file:///a%22%3Cb%3E.png"},
        {"http://example.org/a b", "http://example.org/a b"},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(CanonicalizeUrl(url), expected) << url;
}

} // namespace
} // namespace zora
