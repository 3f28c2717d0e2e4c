// The news window offscreen, on feeds from a server on loopback: a feed added
// and shown under its channel title, a hostile feed that runs nothing and
// loads nothing, a silent server while the window goes on working, failures
// that keep the feed, links that open outside, the timed check's ticker
// entries, the menu and settings, and the expansion state.

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/ui/answered_modal_windows.h"
#include "feeds/feed_list.h"
#include "feeds/feeds_globals.h"
#include "feeds/ui/nf_form.h"
#include "platform/ui/mail_browser.h"
#include "tests/feeds/feed_fixtures.h"
#include "tests/support/http_responder.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/url_catcher.h"
#include "tests/support/web_page_probe.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using test::Fixture;
using test::HttpResponder;

// Everything a feed could do to the page, with every remote reference on the
// same server, so that a request for it would show.
std::string HostileFeed(const std::string& base) {
    // The title carries its script as entities, so that parsing the XML turns them back into a
    // real tag. The description is CDATA and reaches the window as raw HTML. The caller passes a
    // base that ends in a slash: "beacon.gif" then becomes a request for "/beacon.gif" on that
    // server.
    return "<rss><channel><title>Hostile</title><item><title>&lt;script&gt;document.title='T'&lt;/script&gt;"
           "Evil</title><link>file:///etc/passwd</link><description><![CDATA[<p id=\"text\">Hello</p>"
           "<script>document.title='SCRIPT RAN'; new Image().src='" +
           base +
           "beacon.gif';</script>"
           "<script src=\"" +
           base +
           "evil.js\"></script>"
           "<img id=\"pic\" src=\"" +
           base +
           "pixel.png\" onerror=\"document.title='ONERROR'\">"
           "<iframe src=\"" +
           base +
           "frame.html\"></iframe>"
           "<link rel=\"stylesheet\" href=\"" +
           base +
           "style.css\">"
           "<a id=\"web\" href=\"http://outside.zora.example/story\">story</a>"
           "</p>]]></description></item></channel></rss>";
}

// Its item's link and the links and pictures of its text are relative.
std::string RelativeFeed() {
    // Two kinds of relative address. "/news/first.html" starts at the root of the server, while
    // "second.html" and "pics/dot.png" start at the folder of the feed. Served as
    // "/site/relative.xml", they stand for "/news/first.html", "/site/second.html" and
    // "/site/pics/dot.png".
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>Relative</title>"
           "<item><title>First</title><link>/news/first.html</link><description><![CDATA[<p>See "
           "<a id=\"second\" href=\"second.html\">the second</a> <img src=\"pics/dot.png\"></p>]]>"
           "</description></item></channel></rss>";
}

// Drives a real TNFForm on a temporary profile against two loopback servers. A test puts a feed
// into the tree with Add, reads it with Show, and then looks at the status label, at the page
// through Eval, and at the files in the profile folder. The globals that the window works on are
// set up and cleared here, because every test of the process shares them.
class NewsWindowTest : public ::testing::Test {
protected:
    // The hostile feed that server_ hands out contains the address of hostile_, so hostile_ must
    // be running first. Members are initialised in the order of their declaration, therefore
    // hostile_ has to stay declared above server_.
    NewsWindowTest()
        : hostile_(std::map<std::string, HttpResponder::File>{
              {"/pixel.png", {"image/png", test::PngBytes(3, 3)}}}),
          server_(std::map<std::string, HttpResponder::File>{
              {"/planet.xml", {"application/rss+xml", Fixture("feeds/planet.xml")}},
              {"/hostile.xml", {"application/rss+xml", HostileFeed(hostile_.BaseUrl())}},
              {"/rdf.xml", {"application/rdf+xml", Fixture("feeds/rdf.xml")}},
              {"/site/relative.xml", {"application/rss+xml", RelativeFeed()}},
              {"/big.xml", {"application/rss+xml", test::BigFeed(3000, 1000)}},
              {"/moved", {"text/html", "", 301, "Location: /planet.xml\r\n"}},
              {"/silent.xml", {"application/rss+xml", "", 0}}}) {
        // The profile folder and the empty lists must be in place before the form is built and
        // LoadForProfile reads from them.
        UserFolder = profile_.path() + "/";
        FeedList.Clear();
        SeenFeedItems.Clear();
        FeedFontSize = 3;
        {
            // The ticker entries are used under this lock throughout. The block ends before the
            // form is created, so the lock is not held while the window starts.
            LockGuard guard(TickerItemsLock);
            TickerItems.Clear();
        }
        // The limits are global. The copy lets the destructor put them back, and the short values
        // let the silent server's failure arrive within the time its test allows.
        saved_ = FeedDownloadLimits;
        FeedDownloadLimits = {2000ms, 1000ms, 3000ms, 5};
        // SetModalWindows takes ownership, so a plain pointer is kept for queueing answers later.
        // What it returns is the object installed before, which the destructor hands back.
        auto answers = std::make_unique<AnsweredModalWindows>();
        answers_ = answers.get();
        previousModal_ = SetModalWindows(std::move(answers));
        // From here on, QDesktopServices passes http and https addresses to the Open slot of
        // catcher_ and starts no browser. Other schemes are not redirected.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher_, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher_, "Open");
        form_ = std::make_unique<TNFForm>();
        form_->ShowTicker = [this] { ++tickerShown_; };
        form_->resize(900, 600);
        form_->show();
        // On the empty profile this leaves a tree with the single root node "\", which Add uses as
        // its default parent.
        form_->LoadForProfile();
    }
    ~NewsWindowTest() override {
        // The form goes first, while the URL handlers, the modal windows and the global lists it
        // works with still exist.
        form_.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        SetModalWindows(std::move(previousModal_));
        FeedDownloadLimits = saved_;
        FeedList.Clear();
        SeenFeedItems.Clear();
    }

    // BaseUrl already ends in a slash, so paths are given without a leading one: "planet.xml" asks
    // for "/planet.xml".
    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

    // Searches the whole tree for the exact caption and returns the first match, or null. A feed's
    // caption is its URL until it has been read and its channel title afterwards, so a test must
    // ask for the one that holds at that moment.
    QTreeWidgetItem* Item(const QString& caption) {
        const auto found = form_->TreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Adds a feed with the Add command under the node, typing its URL.
    void Add(const std::string& url, const QString& under = QStringLiteral("\\")) {
        // The current node decides where the new feed goes, so it is set before the command runs.
        form_->TreeView1->setCurrentItem(Item(under));
        answers_->AnswerDialog([url](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            QTest::keyClicks(edit, QString::fromStdString(url));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // The answer has to be queued before this call, because the dialog opens and is answered
        // while Add1Click runs.
        form_->Add1Click();
    }
    // Selects the node and waits until its page has loaded.
    void Show(const QString& caption) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        QTreeWidgetItem* item = Item(caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        // The spy exists before the click, so a FeedShown sent during the click is counted too.
        // Waiting alone would then run into its timeout, since it looks for a further signal.
        QSignalSpy shown(form_.get(), &TNFForm::FeedShown);
        form_->TreeView1->setCurrentItem(item);
        // Selecting a node from code sends no click, so the handler is called directly.
        form_->TreeView1Click();
        ASSERT_TRUE(shown.count() > 0 || shown.wait(20000));
        // This page, not one before it, has loaded whole.
        const QString page = QUrl::fromLocalFile(form_->EmbeddedWB1->ShownFile()).toString();
        // FeedShown does not mean that the browser has finished loading. State and address are
        // read in one script call, so that both belong to the same document; a finished earlier
        // page has another address and does not match.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Eval(QStringLiteral("document.readyState + ' ' + location.href")).toString() ==
                       QStringLiteral("complete ") + page;
            },
            20000));
        QTest::qWait(200); // late sub-resources
    }
    QString Status() const { return form_->StatusLabel->text(); }
    std::vector<std::string> TempFiles() const { return test::FolderEntries(profile_.file("temp")); }
    // Runs a script in the page on show and returns its value. The tests read the document through
    // it, to see what the browser made of the page.
    QVariant Eval(const QString& script) { return test::EvalInPage(*form_->EmbeddedWB1, script); }

    HttpResponder hostile_; // serves what a hostile feed points at
    HttpResponder server_;
    test::TempDir profile_;
    test::UrlCatcher catcher_;
    // Not owned: the object belongs to whatever SetModalWindows installed, and is valid until the
    // destructor replaces it.
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previousModal_;
    std::unique_ptr<TNFForm> form_;
    FeedLimits saved_;
    // Counts the calls of ShowTicker, so a test can tell one announcement from several.
    int tickerShown_ = 0;
};

// Follows one feed from its URL to its title, then shows a second feed and a folder, to see how
// the list file and the temporary files change with each page.
TEST_F(NewsWindowTest, AnAddedFeedIsShownUnderItsChannelTitle) {
    Add(Url("moved")); // a redirect to planet.xml
    // An entry is two lines, the address and then the place in the tree. Before the first read no
    // title is known, so the URL stands in both.
    EXPECT_EQ(profile_.read("RSSList.dat"), Url("moved") + "\r\n" + Url("moved") + "\r\n");
    Show(QString::fromStdString(Url("moved")));
    const QString title = QStringLiteral("Planet Zora – Nachrichten");
    ASSERT_NE(Item(title), nullptr);
    // Renaming the node must not lose the selection.
    EXPECT_EQ(form_->TreeView1->currentItem(), Item(title));
    EXPECT_EQ(form_->Panel4->text(), QStringLiteral(" ") + title);
    // Only the second line changes. The address stays the one the user typed and is not replaced
    // by the target of the redirect.
    EXPECT_EQ(profile_.read("RSSList.dat"), Url("moved") + "\r\n" + title.toStdString() + "\r\n");
    EXPECT_EQ(Status(), QStringLiteral("3 items"));
    // The page has one hr for each item, so counting them counts the items. Later tests rely on
    // this as well.
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('hr').length")).toInt(), 3);
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('th')[0].textContent")).toString(),
              QStringLiteral("Größere Postfächer in Version 0.2"));
    // The xml file is the download and the html file the page made from it. The number alternates
    // as pages follow each other: 0 here, 1 for the next feed, 0 again for the folder.
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{"news0.html", "news0.xml"}));

    // Another feed's page takes the place of the first, and so do its files.
    Add(Url("rdf.xml"));
    Show(QString::fromStdString(Url("rdf.xml")));
    ASSERT_NE(Item(QStringLiteral("RDF Site Summary")), nullptr);
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('hr').length")).toInt(), 2);
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{"news1.html", "news1.xml"}));
    // A folder has no feed: its page has no items, and no download is kept.
    Show(QStringLiteral("\\"));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('hr').length")).toInt(), 0);
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{"news0.html"}));
    // Closing the window removes the last page too.
    form_->close();
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(NewsWindowTest, AHostileFeedRunsNothingAndLoadsNothing) {
    Add(Url("hostile.xml"));
    Show(QString::fromStdString(Url("hostile.xml")));
    // Script, picture, frame and style sheet all point at this server, so a single fetch would
    // make the count differ from zero. Show has already waited a moment for late requests.
    EXPECT_EQ(hostile_.Requests(), 0);
    EXPECT_EQ(form_->EmbeddedWB1->title().contains(QStringLiteral("RAN")), false);
    // The script elements are gone from the document, not merely kept from running.
    EXPECT_EQ(Eval(QStringLiteral("document.scripts.length")).toInt(), 0);
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('iframe').length")).toInt(), 0);
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('text').textContent")).toString(),
              QStringLiteral("Hello"));
    // The decoded title is shown as text: the tag can be read in the heading but is no element.
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('th')[0].textContent")).toString(),
              QStringLiteral("<script>document.title='T'</script>Evil"));
    // The file itself is searched as well, because the document shows only what the browser made
    // of it. In the file the title's tag must be escaped, or "<script" would be found. The first
    // page of a new window is news0.
    const std::string page = ReadFileToString(profile_.file("temp/news0.html"));
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("onerror"), std::string::npos);

    // The picture comes only when asked for.
    ASSERT_TRUE(form_->RemoteButton->isVisible());
    // The spy is set up before the click, so that the reload cannot slip past it.
    QSignalSpy loaded(form_->EmbeddedWB1, &MailBrowser::DocumentLoaded);
    form_->RemoteButton->click();
    ASSERT_TRUE(loaded.wait(20000));
    QTest::qWait(300);
    // The served PNG is 3 by 3, so a width of 3 shows that the picture was decoded and not just
    // requested.
    EXPECT_EQ(test::NaturalWidth(*form_->EmbeddedWB1, "pic"), 3);
    // Allowing pictures allows nothing else: the beacon, the script, the frame and the style sheet
    // are still not asked for.
    EXPECT_EQ(hostile_.RequestLines(), (std::vector<std::string>{"GET /pixel.png HTTP/1.1"}));
}

TEST_F(NewsWindowTest, LinksOpenOutsideAndOnlyWebLinks) {
    Add(Url("hostile.xml"));
    Show(QString::fromStdString(Url("hostile.xml")));
    // Kept to show at the end that neither click led the window away from its page.
    const QUrl page = form_->EmbeddedWB1->url();
    test::ClickElement(*form_->EmbeddedWB1, "web");
    // The click is handled in the browser and arrives later, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher_.urls.isEmpty(); }, 5000));
    EXPECT_EQ(catcher_.urls, QList<QUrl>{QUrl(QStringLiteral("http://outside.zora.example/story"))});
    // The item's own link names a local file: it is refused and said so.
    Eval(QStringLiteral("var a = document.getElementsByTagName('a'); a[a.length - 1].id = 'itemlink';"
                        "a[a.length - 1].style.display = 'block';"));
    // The script above gave this id to the last anchor of the page, and a block display so that
    // there is something to click.
    test::ClickElement(*form_->EmbeddedWB1, "itemlink");
    // The status text is the proof of the refusal, since catcher_ is registered for http and https
    // only.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status().startsWith(QStringLiteral("Not opened")); }, 5000));
    EXPECT_EQ(catcher_.urls.size(), 1);
    EXPECT_EQ(form_->EmbeddedWB1->url(), page); // the page stays
}

TEST_F(NewsWindowTest, ASilentServerLeavesTheWindowWorking) {
    Add(Url("silent.xml"));
    Add(Url("planet.xml"));
    // Selected and clicked by hand, because Show would wait for the very read that has to stay
    // pending here.
    form_->TreeView1->setCurrentItem(Item(QString::fromStdString(Url("silent.xml"))));
    form_->TreeView1Click();
    EXPECT_TRUE(form_->Reading());
    EXPECT_TRUE(form_->ProgressBar1->isVisible());
    // While it waits, the window serves the user: another feed is shown.
    QTimer ticks;
    int ticked = 0;
    // The timer fires only while events are processed, so its count shows that the window was not
    // blocked during the other feed's read.
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++ticked; });
    ticks.start(50);
    Show(QString::fromStdString(Url("planet.xml")));
    EXPECT_GT(ticked, 0);
    // The status belongs to planet.xml; the pending read of the silent feed has not written over
    // it.
    EXPECT_EQ(Status(), QStringLiteral("3 items"));

    // Alone, the silent feed ends with its reason, and keeps its name.
    const auto start = std::chrono::steady_clock::now();
    Show(QString::fromStdString(Url("silent.xml")));
    // The bound lies well above the limits of a few seconds set in the constructor, which leaves
    // room for a slow machine and still catches a read that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(Status(), QStringLiteral("The feed could not be read: The server did not answer in time."));
    EXPECT_FALSE(form_->Reading());
    EXPECT_FALSE(form_->ProgressBar1->isVisible());
    // No title was ever received, so the node is still found under its URL.
    EXPECT_NE(Item(QString::fromStdString(Url("silent.xml"))), nullptr);
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('hr').length")).toInt(), 0);
    // The page of the failed read is kept; no download of it is.
    EXPECT_EQ(TempFiles().size(), 1u);
}

TEST_F(NewsWindowTest, AFailedReadKeepsTheFeedAndSaysWhy) {
    // Neither server map has this path, and the answer is status 404.
    Add(Url("missing.xml"));
    // The list as it was before the read, for the comparison after the failure.
    const std::string list = profile_.read("RSSList.dat");
    Show(QString::fromStdString(Url("missing.xml")));
    EXPECT_EQ(Status(), QStringLiteral("The feed could not be read: The server answered with status 404."));
    EXPECT_EQ(profile_.read("RSSList.dat"), list);
    // Refresh reads it again.
    QSignalSpy shown(form_.get(), &TNFForm::FeedShown);
    form_->Refresh1Click();
    ASSERT_TRUE(shown.wait(20000));
    // One request from Show and one from Refresh. Add on its own therefore asks the server for
    // nothing.
    EXPECT_EQ(server_.Requests(), 2);
}

TEST_F(NewsWindowTest, TheTimedCheckAnnouncesNewItemsOnce) {
    Add(Url("planet.xml"));
    Add(Url("rdf.xml"));
    Add(Url("missing.xml"));
    // Calls the timer's handler directly instead of waiting minutes for it to fire, and returns
    // once the whole round is reported by FeedsChecked. A failed wait ends only the lambda.
    const auto check = [&] {
        QSignalSpy checked(form_.get(), &TNFForm::FeedsChecked);
        form_->Timer1Timer();
        ASSERT_TRUE(checked.wait(30000));
    };
    check();
    // The result is a copy made while the lock is held, so it can be compared after the lock is
    // released.
    const auto ticker = [] {
        LockGuard guard(TickerItemsLock);
        return TickerItems.Lines();
    };
    const std::string planet = Url("planet.xml"), rdf = Url("rdf.xml");
    // Three lines for each item: "Rss", the title and the address of the feed. Three items of
    // planet.xml and two of rdf.xml make 15 lines. The feed that fails adds none and does not keep
    // the others from being announced.
    EXPECT_EQ(ticker(), (std::vector<std::string>{"Rss", "Größere Postfächer in Version 0.2", planet, "Rss",
                                                  "Feeds read off the main thread", planet, "Rss",
                                                  "Café au lait & the ticker", planet, "Rss",
                                                  "First RDF item", rdf, "Rss", "Second RDF item", rdf}));
    // The ticker is called up once for the round, not once for each feed or item.
    EXPECT_EQ(tickerShown_, 1);
    EXPECT_TRUE(TempFiles().empty()); // the check keeps no download
    // The lines are the state of the check box, the minutes between checks and the font size.
    EXPECT_EQ(profile_.read("RssSettings.dat"), "False\r\n3\r\n3\r\n");

    check();
    // The second round finds the same five items, which now count as seen: the ticker stays at 15
    // lines and is not called up again.
    EXPECT_EQ(ticker().size(), 15u);
    EXPECT_EQ(tickerShown_, 1);
}

TEST_F(NewsWindowTest, MenuFoldersAndSettings) {
    QTreeWidgetItem* top = Item(QStringLiteral("\\"));
    form_->TreeView1->setCurrentItem(top);
    answers_->AnswerDialog([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>();
        QTest::keyClicks(edit, QStringLiteral("News"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form_->NewFolder1Click();
    ASSERT_NE(Item(QStringLiteral("News")), nullptr);
    // Opened before the next Add, so that the rebuilt tree has a state to keep.
    Item(QStringLiteral("News"))->setExpanded(true);
    Add(Url("planet.xml"), QStringLiteral("News"));
    EXPECT_TRUE(Item(QStringLiteral("News"))->isExpanded()); // the tree is built anew, the folder stays open
    // Two entries of two lines. A folder has its path with the closing backslash in both; a feed
    // has its address and then the folder path followed by its caption.
    EXPECT_EQ(FeedList.Lines(), (std::vector<std::string>{"News\\", "News\\", Url("planet.xml"),
                                                          "News\\" + Url("planet.xml")}));

    form_->TreeView1->setCurrentItem(Item(QString::fromStdString(Url("planet.xml"))));
    // The handler sets the commands according to the current node, so it has to run again after
    // each change of the selection. A feed cannot hold other nodes, which is why adding is off for
    // it.
    form_->PopupMenu1Popup();
    EXPECT_FALSE(form_->Add1->isEnabled());
    EXPECT_FALSE(form_->NewFolder1->isEnabled());
    EXPECT_TRUE(form_->Delete1->isEnabled());
    form_->TreeView1->setCurrentItem(Item(QStringLiteral("News")));
    form_->PopupMenu1Popup();
    EXPECT_TRUE(form_->Add1->isEnabled());

    // Deleting the folder removes its entry; it stays while it holds a feed.
    form_->Delete1Click();
    // Two lines are left, the entry of the feed. Its path still begins with "News\", and that is
    // enough for the tree to show the folder.
    EXPECT_EQ(FeedList.Count(), 2u);
    EXPECT_NE(Item(QStringLiteral("News")), nullptr);

    // Sizes count from 1 and the menu entries from 0, so entry 5 sets size 6.
    form_->SizeItems[5]->trigger();
    EXPECT_EQ(FeedFontSize, 6);
    form_->CheckBox1->click();
    EXPECT_TRUE(form_->Timer1->isActive());
    // The field holds minutes and the timer runs in milliseconds. Zero is raised to one minute,
    // 60000, so the timer never runs without a pause.
    form_->Edit1->setText(QStringLiteral("0"));
    EXPECT_EQ(form_->Timer1->interval(), 60000);
    // Text that is no number comes out as 3 minutes: 3 x 60000 = 180000.
    form_->Edit1->setText(QStringLiteral("often"));
    EXPECT_EQ(form_->Timer1->interval(), 180000);
    form_->Edit1->setText(QStringLiteral("10"));
    // The settings are on disk while the window is still open; each part of the line comes from
    // one of the changes above.
    EXPECT_EQ(profile_.read("RssSettings.dat"), "True\r\n10\r\n6\r\n");

    // A new window of the same profile starts as this one was left.
    Item(QStringLiteral("News"))->setExpanded(true);
    form_->close();
    // One line for each open node, the root first. The folder is written without its closing
    // backslash.
    EXPECT_EQ(profile_.read("RSSFolderState.dat"), "\\\r\nNews\r\n");
    // A second form on the same UserFolder, so what it shows comes from the files of the profile.
    TNFForm again;
    again.LoadForProfile();
    const auto found =
        again.TreeView1->findItems(QStringLiteral("News"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.front()->isExpanded());
    EXPECT_TRUE(again.CheckBox1->isChecked());
    EXPECT_TRUE(again.Timer1->isActive());
    // 10 minutes x 60000.
    EXPECT_EQ(again.Timer1->interval(), 600000);
    EXPECT_EQ(FeedFontSize, 6);
}

TEST_F(NewsWindowTest, RelativeLinksPointIntoTheFeedsSite) {
    Add(Url("site/relative.xml"));
    Show(QString::fromStdString(Url("site/relative.xml")));
    EXPECT_EQ(Status(), QStringLiteral("1 item"));
    // getAttribute returns the address as written in the page. The href property would already be
    // resolved against the page's own local address and would not show what the window wrote.
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('second').getAttribute('href')")).toString(),
              QString::fromStdString(Url("site/second.html")));
    EXPECT_EQ(Eval(QStringLiteral("document.images[0].getAttribute('src')")).toString(),
              QString::fromStdString(Url("site/pics/dot.png")));
    // The link begins with a slash, so the folder "site" is not part of the result.
    const QString itemLink = QString::fromStdString(Url("news/first.html"));
    EXPECT_EQ(
        Eval(QStringLiteral("document.querySelectorAll('a[href=\"%1\"]').length").arg(itemLink)).toInt(), 1);
}

// Logging into another profile while a feed of the first is selected.
TEST_F(NewsWindowTest, AnotherProfileGetsItsOwnTreeAndNothingOfTheFirst) {
    Add(Url("planet.xml"));
    Show(QString::fromStdString(Url("planet.xml")));
    ASSERT_NE(Item(QStringLiteral("Planet Zora – Nachrichten")), nullptr);

    test::TempDir other;
    // Only the folder changes; LoadForProfile then has to replace the tree, the list and the
    // caption in the open window.
    UserFolder = other.path() + "/";
    form_->LoadForProfile();
    ASSERT_EQ(form_->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(form_->TreeView1->topLevelItem(0)->text(0), QStringLiteral("\\"));
    EXPECT_EQ(form_->TreeView1->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(FeedList.Count(), 0u);
    // The caption of the feed that was selected before is gone as well.
    EXPECT_EQ(form_->Panel4->text(), QString());

    // And back: the first profile's feed is there again.
    UserFolder = profile_.path() + "/";
    form_->LoadForProfile();
    // The list in memory was emptied in between, so the feed comes back from the first profile's
    // RSSList.dat, under the title saved there.
    EXPECT_NE(Item(QStringLiteral("Planet Zora – Nachrichten")), nullptr);
}

TEST_F(NewsWindowTest, AThreeMegabyteFeedIsShownWhole) {
    Add(Url("big.xml"));
    Show(QString::fromStdString(Url("big.xml")));
    EXPECT_EQ(Status(), QStringLiteral("3000 items"));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('hr').length")).toInt(), 3000);
    // Headings and titles both count from 0, so index 2999 is the last of the 3000. A page cut
    // short would not have it.
    EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('th')[2999].textContent")).toString(),
              QStringLiteral("Item 2999"));
}

TEST_F(NewsWindowTest, EscapeClosesTheWindow) {
    // The key goes to the tree and not to the form, as it does for a user who is moving through
    // the feeds.
    QTest::keyClick(form_->TreeView1, Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
}

} // namespace
} // namespace zora
