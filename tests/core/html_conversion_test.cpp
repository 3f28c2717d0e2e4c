/*
 * Checks both directions between plain text and HTML. The builders escape text, end its lines with
 * <BR> and take font and size from the global settings, so their tests set these first and have
 * them reset afterwards. The way back drops tags, scripts and styles, keeps opening links and
 * pictures readable, and decodes entities. Expected results are written out byte by byte, with
 * UTF-8 in hex escapes, because line ends and encoding are part of what is promised.
 */
#include "core/errors.h"
#include "core/html_conversion.h"
#include "core/settings_store.h"
#include "core/unicode.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The settings the builders read, set for one test and reset after it.
class HtmlBuilderTest : public ::testing::Test {
protected:
    // The settings are global to the process. Without this reset the font of one test would appear
    // in the output of the next, also when a test fails half way.
    void TearDown() override { PublishSettings(Settings{}); }
    static void UseFont(const std::string& font, const std::string& size) {
        ChangeSettings([&](Settings& s) {
            s.EditorDefaultFontName = font;
            s.ComposeTextSize = size;
        });
    }
};

// An empty text holds no other character, so the answer is true for it. A tab does not count as a
// blank.
TEST(IsOnlyChar, HoldsForEmptyTextsAndRunsOfTheCharacter) {
    const struct {
        std::string text;
        char c;
        bool expected;
    } cases[] = {
        {"", ' ', true},   {"   ", ' ', true}, {" \t ", ' ', false},
        {"a", ' ', false}, {"---", '-', true}, {"-- ", '-', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOnlyChar(c.text, c.c), c.expected) << "\"" << c.text << "\"";
}

TEST_F(HtmlBuilderTest, BodyFragmentAndPageOfPlainText) {
    UseFont("Arial", "3");
    // CR LF, a lone LF and a lone CR each end a line. The line of three blanks shrinks to a bare
    // <BR>, while the tab before x is kept. The CR at the end closes the last line and does not
    // open an empty fourth one.
    const std::string text = "a<b> & \"c\"\r\n   \n\tx\r";
    EXPECT_EQ(TextToHtmlBody(text, false), "<body><P><FONT face=\"Arial\" size=3>\r\n"
                                           "a&lt;b&gt; &amp; &quot;c&quot;<BR>\r\n"
                                           "<BR>\r\n"
                                           "\tx<BR>\r\n"
                                           "</P></body>\r\n");
    // The fragment has the same lines as the body but no frame and no font, so it can be put
    // inside another text.
    EXPECT_EQ(TextToHtmlFragment(text, false), "a&lt;b&gt; &amp; &quot;c&quot;<BR>\r\n<BR>\r\n\tx<BR>\r\n");
    // The last argument decides on the HEAD with the charset; the test below passes false and gets
    // a page without it. The page names the font twice, in the style of BODY and in the FONT tag.
    EXPECT_EQ(TextToHtmlPage(text, false, true),
              "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></HEAD>\r\n"
              "<BODY style=\"FONT-FAMILY: Arial\">\r\n"
              "<P><FONT face=\"Arial\" size=3>\r\n"
              "a&lt;b&gt; &amp; &quot;c&quot;<BR>\r\n"
              "<BR>\r\n"
              "\tx<BR>\r\n"
              "</P></BODY></HTML>\r\n");
}

TEST_F(HtmlBuilderTest, WithoutFontOrSizeTheHeadsAreBare) {
    UseFont("", "");
    // An empty text gives no line at all, yet the body still has its opening and closing parts.
    // The fragment has none and stays empty.
    EXPECT_EQ(TextToHtmlBody("", false), "<body><P>\r\n</P></body>\r\n");
    EXPECT_EQ(TextToHtmlFragment("", false), "");
    EXPECT_EQ(TextToHtmlPage("x", false, false),
              "<HTML>\r\n<BODY>\r\n<P>\r\nx<BR>\r\n</P></BODY></HTML>\r\n");
    // A size without a font name starts a font of that size and no face.
    UseFont("", "2");
    EXPECT_EQ(TextToHtmlFragment("x", false), "x<BR>\r\n");
    EXPECT_EQ(TextToHtmlBody("", false), "<body><P><FONT size=2>\r\n</P></body>\r\n");
    EXPECT_EQ(TextToHtmlPage("x", false, false),
              "<HTML>\r\n<BODY>\r\n<P><FONT size=2>\r\nx<BR>\r\n</P></BODY></HTML>\r\n");
}

TEST_F(HtmlBuilderTest, HtmlPassesThroughAndOnlyTheWideBuildersRepairUtf8) {
    // The first two bytes after caf are a valid é, while \xFF can't occur in UTF-8. Body and
    // fragment replace it by U+FFFD, the bytes EF BF BD; the page hands it through.
    const std::string html = "<b>caf\xC3\xA9</b>\xFF";
    EXPECT_EQ(TextToHtmlBody(html, true), "<b>caf\xC3\xA9</b>\xEF\xBF\xBD");
    EXPECT_EQ(TextToHtmlFragment(html, true), "<b>caf\xC3\xA9</b>\xEF\xBF\xBD");
    EXPECT_EQ(TextToHtmlPage(html, true, true), html);
    // The page keeps the bytes of plain text too; the body reads them as UTF-8.
    EXPECT_NE(TextToHtmlPage("\xE9", false, false).find("\xE9<BR>"), std::string::npos);
    EXPECT_NE(TextToHtmlBody("\xE9", false).find("\xEF\xBF\xBD<BR>"), std::string::npos);
}

TEST_F(HtmlBuilderTest, TextFileBecomesAnHtmlPageInPlace) {
    test::TempDir dir;
    const std::string head =
        "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></HEAD>";
    // An empty file still gives one empty DIV. In the second case \xE9 is not valid UTF-8 and is
    // read as a single-byte é, and the line of blanks becomes <BR>. The third starts with the
    // UTF-16 mark FF FE, so E9 00 is é with the low byte first; the lengths 2 and 6 are given
    // because the literal contains zero bytes.
    const struct {
        const char* name;
        std::string font;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"Empty", "", "", head + "<BODY>\r\n<DIV><FONT size=2></DIV>\r\n</BODY></HTML>\r\n"},
        {"AnsiWithBlankLine", "Verdana", "caf\xE9 <1>\r\n  \r\nend",
         head + "<BODY style=\"FONT-FAMILY: Verdana\">\r\n<DIV><FONT size=2>caf\xC3\xA9 &lt;1&gt;</DIV>\r\n"
                "<DIV><FONT size=2><BR></DIV>\r\n<DIV><FONT size=2>end</DIV>\r\n</BODY></HTML>\r\n"},
        {"Utf16WithMark", "", std::string("\xFF\xFE", 2) + std::string("\xE9\x00&\x00\n\x00", 6),
         head + "<BODY>\r\n<DIV><FONT size=2>\xC3\xA9&amp;</DIV>\r\n</BODY></HTML>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseFont(c.font, "2");
        dir.write("note.txt", c.bytes);
        // The file is read and written under the same name, so each case starts by writing its
        // bytes anew.
        TextFileToHtmlFile(dir.file("note.txt"));
        EXPECT_EQ(dir.read("note.txt"), c.expected);
    }
    EXPECT_THROW(TextFileToHtmlFile(dir.file("missing.txt")), FileError);
}

TEST(DecodeHtmlEntities, DecodesEachEntityOnceToUtf8) {
    // The text is decoded in one pass and a result is not looked at again: &amp;lt; gives & and
    // then the plain letters lt;, which together read &lt;. The same holds for &#38;lt;. Names are
    // case-sensitive and need their semicolon. Zero, the surrogate D800, 1114112 (one past the
    // last code point 10FFFF) and a number too long for an integer each become one U+FFFD.
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"&quot;&amp;&lt;&gt;&nbsp;|", "\"&<> |"},
        // Escaped entities lose one level, never two.
        {"&amp;lt;", "&lt;"},
        {"&amp;quot;", "&quot;"},
        {"&amp;amp;", "&amp;"},
        {"&amp;amp;amp;", "&amp;amp;"},
        {"&amp;eacute;", "&eacute;"},
        // The Latin-1 names as UTF-8, with the two exceptions.
        {"caf&eacute; &Eacute;", "caf\xC3\xA9 \xC3\x89"},
        {"&iexcl;&yuml;&szlig;&THORN;&frac12;", "\xC2\xA1\xC3\xBF\xC3\x9F\xC3\x9E\xC2\xBD"},
        {"a&brvbar;b&shy;c", "a|b c"},
        // Numeric references, decimal and hex.
        {"&#233;&#xE9;&#XE9;&#x00e9;", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"&#38;lt;", "&lt;"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#8217;&#150;", "\xE2\x80\x99\xE2\x80\x93"}, // 150 means the Windows dash
        {"&#0;&#xD800;&#1114112;&#99999999999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // What is no entity stays.
        {"&AMP; &Nbsp; &foo; &#; &#x; &#12a; &#xG1;", "&AMP; &Nbsp; &foo; &#; &#x; &#12a; &#xG1;"},
        {"&amp &eacute & ;", "&amp &eacute & ;"},
        {"a & b;", "a & b;"},
        {"&", "&"},
        {"&&amp;;", "&&;"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHtmlEntities(c.input), c.expected) << c.input;
}

TEST(DecodeHtmlEntities, EveryLatin1NameGivesItsCodePoint) {
    // The order is the data here: the position of a name gives its code point, from 161 up to 255.
    // A name moved or left out would shift all that follow.
    const std::vector<std::string> names = {
        "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
        "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",
        "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34",
        "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave",
        "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve",
        "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",
        "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",
        "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
        "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
        "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    // Stops the test when a name is missing, before the loop could report a mismatch for each
    // later one.
    ASSERT_EQ(names.size(), 95u);
    for (std::size_t k = 0; k < names.size(); ++k) {
        // For example eacute stands at position 72, and 161 + 72 = 233 is é.
        const char16_t cp = static_cast<char16_t>(161 + k);
        // Two names differ from their code point: 166, the broken bar, becomes a plain bar, and
        // 173, the soft hyphen, becomes a blank.
        const std::string expected = cp == 166 ? "|" : cp == 173 ? " " : Utf16ToUtf8(std::u16string(1, cp));
        EXPECT_EQ(DecodeHtmlEntities("&" + names[k] + ";"), expected) << names[k];
    }
}

TEST(HtmlToText, TagsBecomeBreaksAndLinksStayVisible) {
    // A tag leaves a break, and breaks and blanks at the very start are dropped: <b>bold</b> word
    // gives bold, a break for </b>, then word without its leading blank. Opening links and
    // pictures stay as text and get a break after their >. The same happens after the > of an
    // arrow. &lt;b&gt; comes out as <b> and is not taken for a tag, so entities have to be decoded
    // after the tags are handled.
    const struct {
        const char* name;
        std::string html;
        std::string expected;
    } cases[] = {
        {"BoldThenWord", "<b>bold</b> word", "bold\rword"},
        {"Link", "<a href=\"http://x.example/\">the link</a> after",
         "<a href=\"http://x.example/\">\rthe link\rafter"},
        {"LinkInCapitalsWithBlankAfterOpen", "see < A href=x>here</A>", "see \r<A href=x>\rhere\r"},
        {"Image", "<p><IMG src=\"cid:1\" alt=x></p>", "<IMG src=\"cid:1\" alt=x>\r\r"},
        {"ImgWithoutBlankIsATag", "a<img/>b", "a\rb"},
        {"ArrowEndsTheLine", "one -> two", "one ->\rtwo"},
        {"Entities", "&lt;b&gt; &amp;amp; caf&eacute;&nbsp;&nbsp;!", "<b> &amp; caf\xC3\xA9 !"},
        {"BlanksAndTabsFold", "a \t  b\t\tc", "a b c"},
        {"AtMostOneEmptyLine", "<p>a</p><p></p><p></p><br><br>b", "a\r\r b"},
        {"TwoBreaks", "a<br><br>b", "a\r\rb"},
        // CR and LF are a break each: CR LF leaves an empty line.
        {"LineStartsLoseBlanks", "a\r\n   b\n  c", "a\r\rb\rc"},
        {"LeadingBreaksDropped", "<html><body>\r\n\r\n  x", "x"},
        {"Empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToText(c.html), c.expected) << c.name;
}

// What a browser never shows stays out of the text, and a "<" that opens no
// tag costs nothing that follows it.
TEST(HtmlToText, HidesScriptsAndStylesAndKeepsTextAfterAnUnclosedTag) {
    // A script or style goes with all it contains, so the < in x < y opens nothing, and the whole
    // block leaves one break. The closing tag is found in any case and with a blank before its >.
    // A name that merely begins with script is an ordinary tag. Without a closing tag only
    // <script> itself is removed, as dropping the rest would lose the message text.
    const struct {
        const char* name;
        std::string html;
        std::string expected;
    } cases[] = {
        {"Script", "a<script>if (x < y) document.write('bad');</script>b", "a\rb"},
        {"ScriptWithAttributesInCapitals", "a<SCRIPT type=\"text/javascript\">x=1</Script >b", "a\rb"},
        {"Style", "<style type=\"text/css\">p { color: red; }</style>Hello", "Hello"},
        {"StyleWithComment", "<style><!-- td > p {x:y} --></style>Hi", "Hi"},
        {"TwoScripts", "<script>1</script>mid<script>2</script>end", "mid\rend"},
        {"ScriptPrefixIsNoScript", "<scripts>shown</scripts>", "shown\r"},
        {"UnclosedScriptIsATag", "a<script>x=1 and more", "a\rx=1 and more"},
        {"UnclosedTag", "a <b unclosed and the rest", "a <b unclosed and the rest"},
        {"UnclosedAfterTags", "<p>one</p>two <three", "one\rtwo <three"},
        {"LessThanInText", "if a < b", "if a <b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlToText(c.html), c.expected) << c.name;
}

// A newsletter of the usual make: a style sheet, a script, tables, entities
// and a tracking picture.
TEST(HtmlToText, ReadsANewsletter) {
    // The pieces are combined here as in real mail, with CR LF after most lines. That is why the
    // checks below look for single passages and don't compare the whole text, whose breaks depend
    // on every tag.
    const std::string html =
        "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">\r\n<title>News</title>\r\n"
        "<style type=\"text/css\">\r\n  body { font-family: Arial; }\r\n  .hidden { display: none }\r\n"
        "</style>\r\n<script>window.track = function () { return 1 < 2; };</script>\r\n</head>\r\n"
        "<body><table width=\"100%\"><tr><td>\r\n<h1>Spring&nbsp;sale</h1>\r\n"
        "<p>Caf&eacute; &amp; bar &#8211; 20&#37; off&#8230;</p>\r\n"
        "<p><a href=\"https://shop.example/sale\">Shop now</a></p>\r\n"
        "<img width=1 height=1 src=\"https://track.example/p.gif\">\r\n"
        "</td></tr></table></body></html>\r\n";
    const std::string text = HtmlToText(html);
    EXPECT_EQ(text.find("font-family"), std::string::npos) << text;
    EXPECT_EQ(text.find("window.track"), std::string::npos) << text;
    EXPECT_NE(text.find("Spring sale"), std::string::npos) << text;
    // The numbers decode to a dash (8211), a percent sign (37) and an ellipsis (8230), beside the
    // named é and &.
    EXPECT_NE(text.find("Caf\xC3\xA9 & bar \xE2\x80\x93 20% off\xE2\x80\xA6"), std::string::npos) << text;
    EXPECT_NE(text.find("<a href=\"https://shop.example/sale\">\rShop now"), std::string::npos) << text;
    EXPECT_NE(text.find("<img width=1 height=1 src=\"https://track.example/p.gif\">"), std::string::npos)
        << text;
    // Breaks in the result are CR alone, although the source has CR LF.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Three breaks in a row would be two empty lines. At most one may remain, however many tags
    // and line ends meet.
    EXPECT_EQ(text.find("\r\r\r"), std::string::npos);
}

} // namespace
} // namespace zora
