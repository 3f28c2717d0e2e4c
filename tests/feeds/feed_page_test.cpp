// The feed page: its fixed lines, and what a feed's texts may put into it.

#include "feeds/feed_html.h"
#include "feeds/feed_page.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(FeedPage, TheFixedLinesAndOneItem) {
    const std::string page = BuildFeedPage({{"Title", "description", "", "http://x.example/1"}}, 4);
    EXPECT_EQ(page, "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"><style "
                    "type=\"text/css\">table { width:100%; }td { border:0px solid #000; vertical-align:top; "
                    "overflow:hidden; }</style></HEAD>\r\n"
                    "<BODY bgcolor=\"#FFFFFF\" LINK=\"#1D387A\"  VLINK=\"#1D387A\">\r\n"
                    "<hr>\r\n"
                    "<table style=\"table-layout:fixed\" border=\"0\" bgcolor=\"#FFFFFF\"><tr>\r\n"
                    "<th align=\"left\"><FONT size=\"4\" color=\"#1D387A\">Title</FONT></th>\r\n"
                    "</tr><tr>\r\n"
                    "<td><FONT size=\"4\">description</FONT></td>\r\n"
                    "</tr><tr>\r\n"
                    "<td><a href=\"http://x.example/1\">http://x.example/1</a></td>\r\n"
                    "</tr></table><br>\r\n"
                    "</div></div></BODY></HTML>");
    EXPECT_EQ(BuildFeedPage({}, 3),
              page.substr(0, page.find("<hr>")) + "</div></div></BODY></HTML>"); // a failed read
}

TEST(FeedPage, TheContentGoesBeforeTheDescription) {
    const std::string both = BuildFeedPage({{"T", "the description", "<p>the content</p>", ""}}, 3);
    EXPECT_NE(both.find("<td><FONT size=\"3\"><p>the content</p></FONT></td>"), std::string::npos);
    EXPECT_EQ(both.find("the description"), std::string::npos);
    EXPECT_NE(BuildFeedPage({{"T", "only <b>this</b>", "", ""}}, 3).find("only <b>this</b>"),
              std::string::npos);
}

TEST(FeedPage, TitlesAndLinksAreText) {
    const std::string page = BuildFeedPage(
        {{"<script>alert(1)</script> & co", "", "", "http://x.example/?a=1&b=\"><script>x</script>"}}, 3);
    EXPECT_NE(page.find(">&lt;script&gt;alert(1)&lt;/script&gt; &amp; co<"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"http://x.example/?a=1&amp;b=&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"),
              std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(FeedHtml, DescriptionsKeepTheirLayoutButNothingThatActs) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<p>Hello <b>world</b></p>", "<p>Hello <b>world</b></p>"},
        {"plain &amp; text", "plain &amp; text"},
        {"<script>alert(1)</script>after", "after"},
        {"<SCRIPT src=\"http://x/evil.js\"></SCRIPT>x", "x"},
        {"<img src=\"http://x.example/a.png\" onerror=\"alert(1)\" alt=\"A\">",
         "<img src=\"http://x.example/a.png\" alt=\"A\">"},
        {"<a href=\"javascript:alert(1)\">j</a>", "<a>j</a>"},
        {"<a href=\" JaVa\tScRiPt:alert(1)\">j</a>", "<a>j</a>"},
        {"<a href=\"file:///etc/passwd\">f</a>", "<a>f</a>"},
        {"<a href=\"https://x.example/\" target=\"_blank\" onclick=\"x()\">w</a>",
         "<a href=\"https://x.example/\">w</a>"},
        {"<a href=\"mailto:a@x.example\">m</a>", "<a href=\"mailto:a@x.example\">m</a>"},
        {"<img src=\"data:image/png;base64,AAAA\">", "<img src=\"data:image/png;base64,AAAA\">"},
        {"<img src=\"data:text/html,<script>x</script>\">", "<img>"},
        {"<iframe src=\"http://x.example/\"></iframe>f", "f"},
        {"<style>body{display:none}</style><p style=\"position:fixed\">s</p>", "<p>s</p>"},
        {"<form action=\"http://x/\"><input name=q><button>go</button></form>after", "after"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://x/\">m", "m"},
        {"o<object data=\"x.swf\"><param name=a></object><embed src=\"x.swf\">", "o"},
        {"<svg onload=\"alert(1)\"><circle/></svg>s", "s"},
        {"<article><section>inner <em>text</em></section></article>", "inner <em>text</em>"},
        {"<!-- comment --><p>c</p>", "<p>c</p>"},
        // Unclosed markup stays inside its cell.
        {"<table><tr><td>open", "<table><tr><td>open</td></tr></table>"},
        {"<b>bold", "<b>bold</b>"},
        {"</td></tr></table><h1>out</h1>", "<h1>out</h1>"},
        {"text <!-- never closed", "text "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanFeedHtml(c.in), c.out) << c.in;
    EXPECT_EQ(CleanFeedHtml(""), "");
    EXPECT_EQ(CleanFeedHtml("caf\xC3\xA9 \xE4\xB8\xAD"), "caf\xC3\xA9 \xE4\xB8\xAD"); // UTF-8 as it is
}

TEST(FeedPage, RelativeLinksAndPicturesPointIntoTheFeedsSite) {
    const std::string base = "http://user:secret@news.example:8080/feeds/all.xml";
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<a href=\"/news/first.html\">a</a>", "<a href=\"http://news.example:8080/news/first.html\">a</a>"},
        {"<a href=\"second.html\">b</a>", "<a href=\"http://news.example:8080/feeds/second.html\">b</a>"},
        {"<a href=\"../up.html?q=1\">c</a>", "<a href=\"http://news.example:8080/up.html?q=1\">c</a>"},
        {"<img src=\"pics/a.png\">", "<img src=\"http://news.example:8080/feeds/pics/a.png\">"},
        {"<a href=\"//cdn.example/x\">d</a>", "<a href=\"http://cdn.example/x\">d</a>"},
        // Absolute ones stay as they are, and what is refused stays refused.
        {"<a href=\"https://other.example/y\">e</a>", "<a href=\"https://other.example/y\">e</a>"},
        {"<a href=\"javascript:alert(1)\">j</a>", "<a>j</a>"},
        {"<blockquote cite=\"plain\">q</blockquote>", "<blockquote cite=\"plain\">q</blockquote>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanFeedHtml(c.in, base), c.out) << c.in;
    // Without the feed's address a relative link cannot be followed.
    EXPECT_EQ(CleanFeedHtml("<a href=\"/x\">x</a>"), "<a>x</a>");

    const std::string page = BuildFeedPage({{"T", "", "", "/news/first.html"}}, 3, base);
    EXPECT_NE(page.find("<a href=\"http://news.example:8080/news/first.html\">"), std::string::npos) << page;
    EXPECT_EQ(page.find("secret"), std::string::npos);
    EXPECT_NE(
        BuildFeedPage({{"T", "", "", "http://x.example/1"}}, 3, base).find("href=\"http://x.example/1\""),
        std::string::npos);
}

} // namespace
} // namespace zora
