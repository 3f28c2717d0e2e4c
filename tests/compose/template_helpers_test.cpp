/*
 * These tests cover the small helpers around templates: filling a message's CC and BCC lists from
 * text, putting a prefix into HTML, changing the case of word starts, and looking up texts in a
 * flat list of user templates. Each helper is called directly on literal input, without the
 * expander or any global state.
 */
#include "compose/template_helpers.h"
#include "core/user_templates.h"
#include "maillib/message.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Besides collecting the addresses it checks that no item has a display name, since the helper
// under test leaves such a name inside the address.
std::vector<std::string> Addresses(const TIdEMailAddressList& list) {
    std::vector<std::string> out;
    for (const TIdEMailAddressItem& item : list) {
        EXPECT_EQ(item.Name, "");
        out.push_back(item.Address);
    }
    return out;
}

TEST(AddCcBccLists, PiecesBetweenSemicolonsWithoutBlanks) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    // An empty piece counts when a semicolon follows it, so ";" gives one empty address. Text
    // after the last semicolon is added only if something remains without its blanks, so "a@x; "
    // gives one item. Blanks go everywhere, even within a quoted name.
    const Case cases[] = {
        {"two with an empty one between", "a@x;; b@y", {"a@x", "", "b@y"}},
        {"a display name stays in the address", "\"Ann B\" <ann@x>", {"\"AnnB\"<ann@x>"}},
        {"a trailing separator adds the last piece only", "a@x; ", {"a@x"}},
        {"blanks inside an address are dropped", " a @ x ;b@y", {"a@x", "b@y"}},
        {"empty text", "", {}},
        {"a lone separator", ";", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIdMessage message;
        AddCcBccLists(message, c.text, "bcc@z");
        EXPECT_EQ(Addresses(message.CCList), c.expected);
        EXPECT_EQ(Addresses(message.BccList), std::vector<std::string>{"bcc@z"});
    }
    // Appended to what the lists hold.
    TIdMessage message;
    message.CCList.Add().Address = "first@x";
    AddCcBccLists(message, "second@x", "");
    EXPECT_EQ(Addresses(message.CCList), (std::vector<std::string>{"first@x", "second@x"}));
    EXPECT_EQ(message.BccList.Count(), 0u);
}

TEST(InsertIntoHtmlBody, PrefixAfterEveryLineTag) {
    struct Case {
        const char* name;
        std::string html, prefix;
        bool raw;
        std::string expected;
    };
    // The prefix follows the tag's closing ">", or the end of the text if there is none. Escaping
    // must take "&" first, or the "&" of a fresh "&lt;" would be escaped again. A break tag inside
    // a raw prefix must not receive the prefix in turn, since that would repeat without end.
    const Case cases[] = {
        {"escaped prefix after paragraph and break", "<p>one<br>two</p>", ">>", false,
         "<p>&gt;&gt;one<br>&gt;&gt;two</p>"},
        {"ampersand escaped first", "<div>x</div>", "&<\"", false, "<div>&amp;&lt;&quot;x</div>"},
        {"a raw prefix with a break tag is inserted once a tag", "<P>a<BR>b", "<br>> ", true,
         "<P><br>> a<BR><br>> b"},
        {"headings, rules and cells, any case", "<H1>t</H1><hr><TD>c", "|", false, "<H1>|t</H1><hr>|<TD>|c"},
        {"pre starts with p", "<pre>code", "> ", false, "<pre>&gt; code"},
        {"a tag without its end gets the prefix at the end", "x<p class=a", "#", false, "x<p class=a#"},
        {"no tags", "plain text", ">", false, "plain text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsertIntoHtmlBody(c.html, c.prefix, c.raw), c.expected);
    }
}

TEST(WordStarts, OnlyFirstCharactersChange) {
    // The double blank must survive, and the two-byte "é" shows that a word's first character is
    // changed, not its first byte.
    std::string text = "three small WORDS  élan";
    UpperCaseWordStarts(text);
    EXPECT_EQ(text, "Three Small WORDS  Élan");
    LowerCaseWordStarts(text);
    EXPECT_EQ(text, "three small wORDS  élan");
}

TEST(UserTemplates, NamesAndTextsBetweenMarkers) {
    const std::string marker(kUserTemplateMarker);
    // A marker line announces a name, and the lines up to the next marker are its text. "Grüße"
    // stands here both as a name and as a text line, so only its position can tell them apart.
    const StringList list(
        {marker, "Thanks", "Thank you,", "Ann", marker, "Empty", marker, "Grüße", "Viele", "Grüße"});
    EXPECT_EQ(UserTemplateNames(list), (std::vector<std::string>{"Thanks", "Empty", "Grüße"}));
    EXPECT_EQ(FindUserTemplate(list, "Thanks"), "Thank you,\r\nAnn");
    // An empty template and an unknown name both give an empty string, so the result alone cannot
    // tell them apart; UserTemplateNames can.
    EXPECT_EQ(FindUserTemplate(list, "Empty"), "");
    EXPECT_EQ(FindUserTemplate(list, "Grüße"), "Viele\r\nGrüße");
    EXPECT_EQ(FindUserTemplate(list, "thanks"), ""); // names compare exactly
    EXPECT_EQ(FindUserTemplate(list, "Ann"), "");    // a text line is no name
}

} // namespace
} // namespace zora
