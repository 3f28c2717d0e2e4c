// The text view's links: which parts of a text are addresses, and what a
// press of the mouse on one reports.

#include "platform/ui/url_text_view.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace zora {
namespace {

struct LinkCase {
    const char* text;
    std::vector<std::pair<QString, QString>> links; // shown, target
};

TEST(FindTextLinks, AddressesWithoutTheSentenceAroundThem) {
    const LinkCase cases[] = {
        {"See http://example.org.", {{"http://example.org", "http://example.org"}}},
        {"Really? https://example.org/a?b=1!", {{"https://example.org/a?b=1", "https://example.org/a?b=1"}}},
        {"(see http://example.org/a)", {{"http://example.org/a", "http://example.org/a"}}},
        {"http://en.wikipedia.org/wiki/Foo_(bar) is it",
         {{"http://en.wikipedia.org/wiki/Foo_(bar)", "http://en.wikipedia.org/wiki/Foo_(bar)"}}},
        {"(http://en.wikipedia.org/wiki/Foo_(bar)).",
         {{"http://en.wikipedia.org/wiki/Foo_(bar)", "http://en.wikipedia.org/wiki/Foo_(bar)"}}},
        {"[ftp://ftp.example.org/pub]", {{"ftp://ftp.example.org/pub", "ftp://ftp.example.org/pub"}}},
        {"Visit www.example.org, then", {{"www.example.org", "http://www.example.org"}}},
        {"Write to mailto:ann@example.org?", {{"mailto:ann@example.org", "mailto:ann@example.org"}}},
        {"<https://example.org/?q=1&r=2>",
         {{"https://example.org/?q=1&r=2", "https://example.org/?q=1&r=2"}}},
        {"\"HTTPS://Example.org/Path\"", {{"HTTPS://Example.org/Path", "https://example.org/Path"}}},
        {"two: http://a.example/ and www.b.example;",
         {{"http://a.example/", "http://a.example/"}, {"www.b.example", "http://www.b.example"}}},
        {"nothing at http:// or www. alone", {}},
        {"awww.example.org and ann@www.example.org", {}},
        {"caf\u00e9 http://example.org/\u00e9t\u00e9 done",
         {{"http://example.org/\u00e9t\u00e9", "http://example.org/%C3%A9t%C3%A9"}}},
    };
    for (const LinkCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QList<TextLink> links = FindTextLinks(text);
        ASSERT_EQ(links.size(), static_cast<qsizetype>(c.links.size())) << c.text;
        for (qsizetype i = 0; i < links.size(); ++i) {
            EXPECT_EQ(text.mid(links[i].start, links[i].length), c.links[i].first) << c.text;
            EXPECT_EQ(links[i].target.toString(QUrl::FullyEncoded), c.links[i].second) << c.text;
        }
    }
}

TEST(LinkedTextHtml, TextEscapedAroundTheLinks) {
    EXPECT_EQ(LinkedTextHtml(QStringLiteral("a<b> www.x.org & \"q\"")),
              QStringLiteral("<div style=\"white-space: pre-wrap\">a&lt;b&gt; <a href=\"http://www.x.org\">"
                             "www.x.org</a> &amp; &quot;q&quot;</div>"));
}

TEST(UrlTextView, ALeftPressOnALinkReportsItOnce) {
    UrlTextView view;
    view.resize(500, 200);
    view.ShowText(QStringLiteral("Go to https://example.org/Page now\nor to the end of the line"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTextCursor cursor(view.document());
    cursor.setPosition(QStringLiteral("Go to https://exam").size());
    const QPoint onLink = view.cursorRect(cursor).center();
    cursor.setPosition(QStringLiteral("Go to https://example.org/Page now\nor to the").size());
    const QPoint offLink = view.cursorRect(cursor).center();
    QSignalSpy clicked(&view, &UrlTextView::UrlClicked);

    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onLink);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, offLink);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toUrl(), QUrl(QStringLiteral("https://example.org/Page")));
    EXPECT_EQ(view.Text(), QStringLiteral("Go to https://example.org/Page now\nor to the end of the line"));
}

} // namespace
} // namespace zora
