// The browser control on a page whose every kind of remote reference points
// at a server on loopback: what reaches the server, what the page may read
// from the disk, and that no navigation replaces the page.

#include "platform/ui/mail_browser.h"
#include "tests/support/http_responder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_page_probe.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Every kind of remote reference a mail can hold.
const char* kPage = R"(<html><head>
<link rel="stylesheet" href="@S@/linked.css">
<link rel="prefetch" href="@S@/prefetch.html">
<link rel="icon" href="@S@/favicon.ico">
<style>@import url("@S@/import.css");
@font-face { font-family: F; src: url("@S@/font.woff2"); }
body { font-family: F; background: url("@S@/bg.png"); }</style>
<meta http-equiv="refresh" content="0; url=@S@/refreshed.html">
<script>document.title = "SCRIPT RAN"; new Image().src = "@S@/beacon.gif";</script>
</head><body>
<p id="status">static</p>
<img id="remote" src="@S@/image.png">
<img id="pixel" src="@S@/open.gif?u=1" width="1" height="1">
<img id="inline" src="temp/inline.png">
<img id="outside" src="@OUTSIDE@">
<iframe id="frame" src="@S@/frame.html"></iframe>
<iframe id="localframe" src="file:///etc/passwd"></iframe>
<p><a id="web" href="@S@/story.html" style="display:block;width:300px;height:30px">story</a></p>
<p><a id="blank" href="@S@/shop" target="_blank" style="display:block;width:300px;height:30px">shop</a></p>
<p><a id="js" href="javascript:document.title='SCRIPT RAN'" style="display:block;width:300px;height:30px">js</a></p>
<p><a id="file" href="file:///etc/passwd" style="display:block;width:300px;height:30px">file</a></p>
<p><a id="fake" href="@S@/Mail.html" style="display:block;width:300px;height:30px">fake</a></p>
</body></html>)";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

class MailBrowserTest : public ::testing::Test {
protected:
    MailBrowserTest()
        : server_(std::map<std::string, test::HttpResponder::File>{
              {"/image.png", {"image/png", test::PngBytes(40, 30)}},
              {"/open.gif", {"image/png", test::PngBytes(1, 1)}},
              {"/bg.png", {"image/png", test::PngBytes(2, 2)}},
              {"/linked.css", {"text/css", "p { color: green }"}},
              {"/import.css", {"text/css", "p { margin: 1px }"}},
              {"/frame.html", {"text/html", "<p>frame</p>"}}}) {
        std::string base = server_.BaseUrl();
        base.pop_back();                                  // no final "/"
        folder_.write("other.png", test::PngBytes(5, 5)); // beside the page, not in its temp folder
        std::filesystem::create_directory(folder_.file("temp"));
        folder_.write("temp/inline.png", test::PngBytes(7, 7));
        folder_.write("Mail.html", ReplaceAll(ReplaceAll(kPage, "@S@", base), "@OUTSIDE@",
                                              "file://" + folder_.file("other.png")));
        view_.resize(600, 800);
        view_.show();
    }

    void Show(bool remote) {
        QSignalSpy loaded(&view_, &MailBrowser::DocumentLoaded);
        view_.ShowFile(QString::fromStdString(folder_.file("Mail.html")),
                       {QString::fromStdString(folder_.file("temp"))}, remote);
        ASSERT_TRUE(loaded.wait(20000));
        QTest::qWait(300); // late sub-resources
    }

    QVariant Eval(const QString& script) { return test::EvalInPage(view_, script); }
    int NaturalWidth(const char* id) { return test::NaturalWidth(view_, id); }
    void Click(const char* id) { test::ClickElement(view_, id); }
    std::string PageFile() const { return folder_.file("Mail.html"); }

    test::HttpResponder server_;
    test::TempDir folder_;
    MailBrowser view_;
};

TEST_F(MailBrowserTest, BlockedPageRequestsNothingAndRunsNoScript) {
    Show(false);
    EXPECT_EQ(server_.Requests(), 0);
    EXPECT_NE(view_.title(), QStringLiteral("SCRIPT RAN"));
    EXPECT_EQ(NaturalWidth("remote"), 0);
    EXPECT_EQ(NaturalWidth("inline"), 7);  // the mail's own picture in its temp folder
    EXPECT_EQ(NaturalWidth("outside"), 0); // a local file elsewhere is not read
    EXPECT_EQ(
        Eval(QStringLiteral("document.getElementById('localframe').contentDocument === null || "
                            "document.getElementById('localframe').contentDocument.body === null || "
                            "document.getElementById('localframe').contentDocument.body.innerText === ''"))
            .toBool(),
        true);
    EXPECT_EQ(view_.url(), QUrl::fromLocalFile(QString::fromStdString(PageFile())));
}

TEST_F(MailBrowserTest, AllowedPageLoadsRemoteContentButNoScript) {
    Show(true);
    EXPECT_EQ(NaturalWidth("remote"), 40);
    EXPECT_EQ(NaturalWidth("pixel"), 1);
    const std::vector<std::string> lines = server_.RequestLines();
    const auto asked = [&](const std::string& path) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find("GET " + path) == 0; });
    };
    EXPECT_TRUE(asked("/linked.css"));
    EXPECT_TRUE(asked("/import.css"));
    EXPECT_TRUE(asked("/frame.html"));
    EXPECT_FALSE(asked("/beacon.gif"));     // the script never ran
    EXPECT_FALSE(asked("/refreshed.html")); // nor did the refresh replace the page
    EXPECT_NE(view_.title(), QStringLiteral("SCRIPT RAN"));
    EXPECT_EQ(view_.url(), QUrl::fromLocalFile(QString::fromStdString(PageFile())));
}

TEST_F(MailBrowserTest, RemoteContentOnceForThePageShown) {
    Show(false);
    ASSERT_EQ(server_.Requests(), 0);
    QSignalSpy loaded(&view_, &MailBrowser::DocumentLoaded);
    view_.AllowRemoteContent();
    ASSERT_TRUE(loaded.wait(20000));
    QTest::qWait(300);
    EXPECT_GT(server_.Requests(), 0);
    EXPECT_EQ(NaturalWidth("remote"), 40);
    const int before = server_.Requests();
    Show(false); // the next page starts blocked again
    EXPECT_EQ(server_.Requests(), before);
}

TEST_F(MailBrowserTest, OfflineRequestsNothingEvenWhenAllowed) {
    view_.SetOffline(true);
    Show(true);
    view_.AllowRemoteContent();
    QTest::qWait(500);
    EXPECT_EQ(server_.Requests(), 0);
    EXPECT_EQ(NaturalWidth("remote"), 0);
    EXPECT_FALSE(view_.RemoteContentAllowed());
}

// A page shown online goes offline: whatever it asks for later never leaves.
TEST_F(MailBrowserTest, GoingOfflineStopsTheRequestsOfAPageShown) {
    Show(true);
    ASSERT_GT(server_.Requests(), 0);
    const int before = server_.Requests();
    const int refused = view_.RefusedRequests();
    view_.SetOffline(true);
    Eval(QStringLiteral(
             "var i = new Image(); i.id = 'late'; i.src = '%1late.png'; document.body.appendChild(i); 1")
             .arg(QString::fromStdString(server_.BaseUrl())));
    QTest::qWait(500);
    EXPECT_EQ(server_.Requests(), before);
    EXPECT_GT(view_.RefusedRequests(), refused); // refused by the view's own filter
    EXPECT_EQ(NaturalWidth("late"), 0);
}

TEST_F(MailBrowserTest, ClickedLinksNeverNavigateThePane) {
    Show(true);
    QSignalSpy clicked(&view_, &MailBrowser::LinkClicked);
    const struct {
        const char* id;
        bool handedOut; // to the owner, who decides what opens outside
    } cases[] = {{"web", true}, {"blank", true}, {"js", false}, {"file", true}, {"fake", true}};
    for (const auto& c : cases) {
        clicked.clear();
        Click(c.id);
        if (c.handedOut)
            EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() > 0; }, 5000)) << c.id;
        else
            QTest::qWait(500);
        QTest::qWait(200);
        EXPECT_EQ(view_.url(), QUrl::fromLocalFile(QString::fromStdString(PageFile()))) << c.id;
        EXPECT_NE(view_.title(), QStringLiteral("SCRIPT RAN")) << c.id;
        EXPECT_EQ(Eval(QStringLiteral("document.getElementById('status').textContent")).toString(),
                  QStringLiteral("static"))
            << c.id;
    }
    // What the page showed is still there: nothing was loaded in its place.
    const std::vector<std::string> lines = server_.RequestLines();
    for (const char* path : {"/story.html", "/shop", "/Mail.html"})
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(std::string("GET ") + path) == 0;
        })) << path;
}

} // namespace
} // namespace zora
