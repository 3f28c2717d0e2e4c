/*
 * Compares the page that BuildPrintPage returns with the expected HTML. A table of markup
 * templates fixes the exact output for each macro in the plain and the HTML view. A second test
 * gives a template that is not HTML and looks only for the parts that matter.
 */
#include "mainwindow/print_page.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// IsHtml makes the template's markup pass through as it stands; the last test leaves it unset and
// gets "&" escaped.
TTemplate Expanded(const std::string& text) {
    TTemplate t;
    t.Text = text;
    t.IsHtml = true;
    return t;
}

constexpr const char* kHead =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";

// A plain quote starts with the prefix and repeats it after each <BR>, so "a<b\nc" ends with a
// lone prefix. The HTML view puts it after <p>, <br> or <div>, so leading text gets none.
TEST(PrintPageTest, QuoteMacrosOfBothViews) {
    struct Case {
        const char* name;
        std::string tmpl, content;
        bool plainView;
        std::string body;
    } cases[] = {
        {"no macro", "<b>Only</b>", "ignored", true, "<b>Only</b>"},
        {"plain text", "[%Text%]", "a<b\nc", true, "a&lt;b<BR>\r\nc<BR>\r\n"},
        {"plain quoted", "[%QuotedText%]", "a<b\nc", true, "&gt;&gt;a&lt;b<BR>&gt;&gt;\r\nc<BR>&gt;&gt;\r\n"},
        {"plain prefixed, escaped", "[%QuotedText{| }%]", "<script>x</script>\nc", true,
         "| &lt;script&gt;x&lt;/script&gt;<BR>| \r\nc<BR>| \r\n"},
        {"plain text with a macro of its own", "[%Text%]-[%QuotedText%]", "[%QuotedText{P}%]", true,
         "[%QuotedText{P}%]<BR>\r\n-&gt;&gt;[%QuotedText{P}%]<BR>&gt;&gt;\r\n"},
        {"html text", "[%Text%]", "<p>a</p>", false, "<p>a</p>"},
        {"html quoted", "[%QuotedText%]", "x<p>a</p><br>b", false, "x<p>&lt;&lt;a</p><br>&lt;&lt;b"},
        {"html prefixed raw", "[%QuotedText{<i>}%]", "<div>a</div>", false, "<div><i>a</div>"},
        {"unclosed prefix stays", "[%QuotedText{abc", "m", true, "[%QuotedText{abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPrintPage(Expanded(c.tmpl), c.content, c.plainView),
                  std::string(kHead) + c.body + "</html>")
            << c.name;
}

TEST(PrintPageTest, APlainTemplateBecomesABody) {
    TTemplate t;
    t.Text = "Hello & bye\n[%Text%]";
    const std::string page = BuildPrintPage(t, "mail", true);
    EXPECT_EQ(page.substr(0, std::string(kHead).size()), kHead);
    EXPECT_NE(page.find("mail<BR>"), std::string::npos);
    EXPECT_NE(page.find("Hello &amp; bye"), std::string::npos) << page;
    EXPECT_TRUE(page.ends_with("</html>"));
}

} // namespace
} // namespace zora
