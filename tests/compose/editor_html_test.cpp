// The compose document's HTML as sending reads it: line breaks, the
// byte-order mark, the charset in the META element and nowhere else.

#include "compose/editor_html.h"
#include "core/unicode.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Tables of small HTML strings go through four functions, and the exact bytes that come back are
// compared. BreakHtmlLines adds CR LF after certain tags, MetaCharset finds the declared charset,
// ConvertHtmlToUtf8 decodes a page's bytes by that declaration, and EditorHtmlFromDocument tidies
// a serialisation without decoding it. The last two both rewrite the declaration to utf-8, so the
// bytes of the accented letters show which of them decodes. This record is one row of the line
// break table.
struct BreakCase {
    const char* name;
    std::string html;
    std::string expected;
};

TEST(BreakHtmlLines, BreaksAfterLineTagsOnly) {
    // How much text must follow depends on the tag: a br needs three bytes after it, a closing div
    // two. So "a<br>bc" stays whole while "</div>bc" is broken, and a CR right after the tag
    // suppresses the break.
    const BreakCase cases[] = {
        {"capital BR followed by text", "a<BR>text", "a<BR>\r\ntext"},
        {"already followed by CR LF", "a<br>\r\nb", "a<br>\r\nb"},
        {"followed by a lone CR", "a<br>\rbcd", "a<br>\rbcd"},
        {"paragraph end", "<p>one</p><p>two</p>\r\n", "<p>one</p>\r\n<p>two</p>\r\n"},
        {"div end mixed case", "<div>x</DiV>yz", "<div>x</DiV>\r\nyz"},
        {"tag at the very end", "a<br>", "a<br>"},
        {"br with two characters after", "a<br>bc", "a<br>bc"},
        {"div with two characters after", "</div>bc", "</div>\r\nbc"},
        {"div with one character after", "</div>b", "</div>b"},
        {"attribute or blank inside", "a<br/>xyz<br >xyz<p class=x>", "a<br/>xyz<br >xyz<p class=x>"},
        {"every one of several", "<br><br><br>end", "<br>\r\n<br>\r\n<br>\r\nend"},
        {"UTF-8 text around", "\xC3\xA9<br>\xE2\x82\xAC!", "\xC3\xA9<br>\r\n\xE2\x82\xAC!"},
    };
    for (const BreakCase& c : cases)
        EXPECT_EQ(BreakHtmlLines(c.html), c.expected) << c.name;
}

TEST(MetaCharset, ReadsOnlyTheMetaElement) {
    // The name comes back in the case it was written in. A ">" inside a quoted attribute does not
    // end the element, and "metadata" must not pass for "meta". No declaration gives an empty
    // string.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<meta http-equiv="content-type" content="text/html; charset=windows-1252">)", "windows-1252"},
        {R"(<META CHARSET='ISO-8859-1'>)", "ISO-8859-1"},
        {R"(<meta http-equiv=Content-Type content=text/html;charset=koi8-r>)", "koi8-r"},
        {R"(<title>charset=latin1</title><meta charset="utf-8">)", "utf-8"},
        {R"(<metadata charset="x"><p>charset=x</p>)", ""},
        {R"(<meta name="description" content="a > b"><meta charset=big5>)", "big5"},
        {"<p>no head</p>", ""},
    };
    for (const auto& [html, charset] : cases)
        EXPECT_EQ(MetaCharset(html), charset) << html;
}

TEST(ConvertHtmlToUtf8, DecodesAndRenamesInTheMetaOnly) {
    // The title names the charset before the META does; only the META changes.
    const std::string page = "<html><head><title>windows-1252 \xE9t\xE9</title>"
                             "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\">"
                             "</head><body>\x80 windows-1252</body></html>";
    // The bytes outside the META are decoded too: \xE9 becomes \xC3\xA9 and \x80, the euro sign in
    // windows-1252, becomes \xE2\x82\xAC.
    EXPECT_EQ(ConvertHtmlToUtf8(page, "utf-8"),
              "<html><head><title>windows-1252 \xC3\xA9t\xC3\xA9</title>"
              "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
              "</head><body>\xE2\x82\xAC windows-1252</body></html>");
    // A page in UTF-8 is not decoded a second time, whatever the case of its name.
    const std::string utf8 = "<meta charset=\"UTF-8\"><p>\xE2\x82\xAC</p>";
    // The declared name still takes the spelling passed in, so "UTF-8" turns into "utf-8".
    EXPECT_EQ(ConvertHtmlToUtf8(utf8, "utf-8"), "<meta charset=\"utf-8\"><p>\xE2\x82\xAC</p>");
    // Without a declaration there is nothing to decode from, and the bytes pass through unchanged.
    EXPECT_EQ(ConvertHtmlToUtf8("<p>\xC3\xA9</p>", "utf-8"), "<p>\xC3\xA9</p>");
}

// A lone line feed gains its CR, but an existing CR LF must not become CR CR LF. Unlike
// ConvertHtmlToUtf8, this function leaves an upper-case UTF-8 declaration as written.
TEST(EditorHtmlFromDocument, LineEndsMarkAndCharset) {
    struct Case {
        const char* name;
        std::string serialised;
        std::string expected;
    };
    const Case cases[] = {
        {"line feeds", "<p>a\n\tb</p>\n", "<p>a\r\n\tb</p>\r\n"},
        {"CR LF kept", "a\r\nb", "a\r\nb"},
        {"byte-order mark", "\xEF\xBB\xBF<p>x</p>", "<p>x</p>"},
        {"upper-case UTF-8 left", "<meta charset=\"UTF-8\">", "<meta charset=\"UTF-8\">"},
        // The serialisation is Unicode already: only the declaration follows.
        {"iso-8859-1 declared", "<meta content=\"text/html; charset=iso-8859-1\"><p>\xC3\xA9</p>",
         "<meta content=\"text/html; charset=utf-8\"><p>\xC3\xA9</p>"},
        {"no charset at all", "<p>\xC3\xA9</p>", "<p>\xC3\xA9</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorHtmlFromDocument(c.serialised), c.expected) << c.name;
}

} // namespace
} // namespace zora
