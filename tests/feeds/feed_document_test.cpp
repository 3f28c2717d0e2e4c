// The feed parser on small documents that each show one rule: which items
// and texts it finds, how the bytes are decoded, and that nothing outside
// the document is ever read.

#include "feeds/feed_document.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

const char* kRss2 = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/">
<channel><title>Channel</title>
<item><title>One</title><link>http://x.example/1</link><description>d1</description>
  <content:encoded><![CDATA[<p>c1</p>]]></content:encoded></item>
<item><link>http://x.example/2</link><description>&lt;b&gt;d2&lt;/b&gt; &amp; more</description></item>
<item><title>Three <i>with</i> markup</title></item>
</channel></rss>)";

TEST(FeedDocument, RssItemsWithTheirFourTexts) {
    const FeedDocument d = ParseFeed(kRss2);
    ASSERT_TRUE(d.Parsed) << d.Error;
    EXPECT_EQ(d.ChannelTitle, "Channel");
    ASSERT_EQ(d.Items.size(), 3u);
    EXPECT_EQ(d.Items[0].Title, "One");
    EXPECT_EQ(d.Items[0].Content, "<p>c1</p>");
    EXPECT_EQ(d.Items[0].Description, "d1");
    EXPECT_EQ(d.Items[0].Link, "http://x.example/1");
    EXPECT_EQ(d.Items[1].Title, ""); // not the item before's
    EXPECT_EQ(d.Items[1].Description, "<b>d2</b> & more");
    EXPECT_EQ(d.Items[1].Content, "");
    EXPECT_EQ(d.Items[2].Title, "Three with markup"); // text content: the markup goes
}

TEST(FeedDocument, RdfItemsInTheDefaultNamespaceAreFound) {
    const FeedDocument d = ParseFeed(R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/">
<channel rdf:about="http://x.example/"><title>RDF channel</title></channel>
<item rdf:about="http://x.example/a"><title>A</title><link>http://x.example/a</link></item>
<item rdf:about="http://x.example/b"><title>B</title><link>http://x.example/b</link></item>
</rdf:RDF>)");
    ASSERT_EQ(d.Items.size(), 2u);
    EXPECT_EQ(d.ChannelTitle, "RDF channel");
    EXPECT_EQ(d.Items[1].Title, "B");
    EXPECT_EQ(d.Items[1].Link, "http://x.example/b");
}

TEST(FeedDocument, DocumentsWithoutItems) {
    const struct {
        const char* xml;
        bool parsed;
        const char* title;
    } cases[] = {
        // Atom: entries are not items; its first title names the feed.
        {R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Atom feed</title>
            <entry><title>E</title><link href="http://x.example/e"/></entry></feed>)",
         true, "Atom feed"},
        // Without items the channel's own title wins over the first one.
        {"<rss><channel><image><title>Logo</title></image><title>Chan</title></channel></rss>", true, "Chan"},
        {"<rss><channel></channel></rss>", true, ""},
        {"<html><body>not a feed</body></html>", true, ""},
        {"<rss><channel><item><title>cut off", false, ""},
        {"", false, ""},
        {"\x89PNG\r\n\x1a\n binary", false, ""},
    };
    for (const auto& c : cases) {
        const FeedDocument d = ParseFeed(c.xml);
        EXPECT_EQ(d.Parsed, c.parsed) << c.xml;
        EXPECT_TRUE(d.Items.empty()) << c.xml;
        EXPECT_EQ(d.ChannelTitle, c.title) << c.xml;
        if (!c.parsed) EXPECT_NE(d.Error, "") << c.xml;
    }
    EXPECT_NE(ParseFeed("<rss><channel><item><title>cut off").Error.find("line 1"), std::string::npos);
}

TEST(FeedDocument, TheBytesAreReadInTheRightCharset) {
    const std::string eAcute = "\xC3\xA9"; // in UTF-8
    const struct {
        std::string bytes;
        const char* http;
        const char* charset;
    } cases[] = {
        // No declaration: UTF-8, XML's default, not the ANSI code page.
        {"<rss><item><title>caf\xC3\xA9</title></item></rss>", "", "utf-8"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><item><title>caf\xE9</title></item></rss>", "",
         "iso-8859-1"},
        {"<?xml version='1.0' encoding = 'windows-1252' ?><rss><item><title>caf\xE9</title></item></rss>", "",
         "windows-1252"},
        // The HTTP charset comes before the declaration...
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><item><title>caf\xE9</title></item></rss>",
         "ISO-8859-1", "iso-8859-1"},
        // ... and the byte-order mark before both.
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><rss><item><title>caf\xC3\xA9</title>"
         "</item></rss>",
         "koi8-r", "utf-8"},
        // A name nobody converts counts as none.
        {"<?xml version=\"1.0\" encoding=\"x-bogus\"?><rss><item><title>caf\xC3\xA9</title></item></rss>",
         "no-such-charset", "utf-8"},
        // A reference to a character no code page holds is kept.
        {"<rss><item><title>caf&#233; &#x20AC; &#x4E2D;</title></item></rss>", "", "utf-8"},
    };
    for (const auto& c : cases) {
        const FeedDocument d = ParseFeed(c.bytes, c.http);
        ASSERT_EQ(d.Items.size(), 1u) << c.bytes << d.Error;
        EXPECT_EQ(d.Charset, c.charset) << c.bytes;
        EXPECT_EQ(d.Items[0].Title.substr(0, 5), "caf" + eAcute) << c.bytes;
    }
    EXPECT_EQ(ParseFeed("<rss><item><title>&#x20AC;&#x4E2D;</title></item></rss>").Items[0].Title,
              "\xE2\x82\xAC\xE4\xB8\xAD");
    // Invalid bytes in UTF-8 show as replacement characters, the rest of the feed stays.
    const FeedDocument broken = ParseFeed("<rss><item><title>a\xFF"
                                          "b</title></item></rss>");
    ASSERT_EQ(broken.Items.size(), 1u);
    EXPECT_EQ(broken.Items[0].Title, "a\xEF\xBF\xBD"
                                     "b");
}

TEST(FeedDocument, WideCharsetsWithAndWithoutAMark) {
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"utf-16\"?><rss><item><title>\u00e9\u4e2d</title></item></rss>";
    std::string le, be;
    for (const char16_t c : text) {
        le += static_cast<char>(c & 0xFF), le += static_cast<char>(c >> 8);
        be += static_cast<char>(c >> 8), be += static_cast<char>(c & 0xFF);
    }
    for (const auto& [bytes, charset] :
         {std::pair{"\xFF\xFE" + le, "utf-16le"}, std::pair{"\xFE\xFF" + be, "utf-16be"},
          std::pair{le, "utf-16le"}, std::pair{be, "utf-16be"}}) {
        EXPECT_EQ(SniffXmlEncoding(bytes), "utf-16");
        const FeedDocument d = ParseFeed(bytes);
        EXPECT_EQ(d.Charset, charset);
        ASSERT_EQ(d.Items.size(), 1u) << charset << d.Error;
        EXPECT_EQ(d.Items[0].Title, "\xC3\xA9\xE4\xB8\xAD");
    }
}

TEST(FeedDocument, SniffXmlEncoding) {
    EXPECT_EQ(SniffXmlEncoding("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><rss/>"), "iso-8859-15");
    EXPECT_EQ(SniffXmlEncoding("<?xml version=\"1.0\"?><rss encoding=\"x\"/>"), "");
    EXPECT_EQ(SniffXmlEncoding("<rss/>"), "");
    EXPECT_EQ(SniffXmlEncoding("<?xml-stylesheet encoding=\"koi8-r\"?><rss/>"), "");
    EXPECT_EQ(SniffXmlEncoding("<?xml version=\"1.0\" encoding=\"big5"), "");
    EXPECT_EQ(SniffXmlEncoding(""), "");
}

TEST(FeedDocument, NothingOutsideTheDocumentIsRead) {
    test::TempDir folder;
    folder.write("secret.txt", "SECRET");
    folder.write("evil.dtd", "<!ENTITY leak SYSTEM \"file://" + folder.file("secret.txt") + "\">");
    const std::string secret = "file://" + folder.file("secret.txt");
    const std::string dtd = "file://" + folder.file("evil.dtd");
    const std::string documents[] = {
        "<!DOCTYPE rss [<!ENTITY leak SYSTEM \"" + secret +
            "\">]><rss><item><title>&leak;</title></item></rss>",
        "<!DOCTYPE rss SYSTEM \"" + dtd + "\"><rss><item><title>&leak;</title></item></rss>",
        "<!DOCTYPE rss [<!ENTITY % p SYSTEM \"" + dtd +
            "\"> %p;]><rss><item><title>&leak;</title></item></rss>",
        "<rss xmlns:xi=\"http://www.w3.org/2001/XInclude\"><item><title><xi:include href=\"" + secret +
            "\" parse=\"text\"/></title></item></rss>",
    };
    for (const std::string& doc : documents) {
        const FeedDocument d = ParseFeed(doc);
        for (const FeedItem& item : d.Items)
            EXPECT_EQ(item.Title.find("SECRET"), std::string::npos) << doc;
    }
    // Internal entities are resolved, as the feed says, within bounds.
    const FeedDocument d =
        ParseFeed("<!DOCTYPE rss [<!ENTITY id \"tag:x,\">]><rss><item><title>&id;1</title></item></rss>");
    ASSERT_EQ(d.Items.size(), 1u);
    EXPECT_EQ(d.Items[0].Title, "tag:x,1");
}

TEST(FeedDocument, ExpandingEntitiesCostsNoMoreThanItsBudget) {
    std::string doc = "<!DOCTYPE rss [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    for (int i = 1; i <= 12; ++i) {
        doc += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            doc += "&a" + std::to_string(i - 1) + ";";
        doc += "\">";
    }
    doc += "]><rss><item><title>&a12;</title></item></rss>";
    const FeedDocument d = ParseFeed(doc); // refused by the parser or cut by the budget, never 44 TB
    for (const FeedItem& item : d.Items)
        EXPECT_LE(item.Title.size(), 4 * kMaxFeedBytes);
    EXPECT_FALSE(ParseFeed(std::string(kMaxFeedBytes + 1, ' ')).Parsed);
}

} // namespace
} // namespace zora
