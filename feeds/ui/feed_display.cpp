// The news window's page: a feed read on a worker thread and shown, its
// links opened outside, and the timed check of every feed.
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/temp_files.h"
#include "core/worker_thread.h"
#include "feeds/feed_check.h"
#include "feeds/feed_list.h"
#include "feeds/feed_page.h"
#include "feeds/feeds_globals.h"
#include "feeds/ui/nf_form.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/outside_open.h"
#include "transfer/proxy_snapshot.h"

#include <filesystem>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace zora {

namespace {

using Progress = std::function<bool(std::int64_t, std::int64_t)>;

// Never reports a failure: a file that is gone already or cannot be removed is simply left.
// Callers can therefore pass whatever path they hold, an empty one included, from the window or
// from a worker.
void RemoveFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The page asks for something from the web (a picture, mostly).
bool HasRemoteContent(const std::string& page) {
    return page.find("src=\"http") != std::string::npos || page.find("src=\"HTTP") != std::string::npos;
}

} // namespace

// Clicks and activation both end here, so one action may call it twice; the comparison with
// CurrentFeedUrl drops the second call and keeps a click on the feed already shown from reading it
// again. A path without an entry gives an empty URL, which ShowFeed treats as a folder.
void TNFForm::TreeView1Click() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (item == nullptr) return;
    Panel4->setText(QStringLiteral(" ") + item->text(0));
    const std::string url = FeedUrlOfPath(SelectedPath());
    if (url == CurrentFeedUrl) return;
    CurrentFeedUrl = url;
    ShowFeed(url);
}

void TNFForm::Refresh1Click() {
    // Without this, TreeView1Click would see the same URL and return before reading.
    CurrentFeedUrl.clear();
    TreeView1Click();
}

// Stops the read before it, then starts a worker that fills `result` and a finish step that shows
// it. The worker gets copies and shared pointers only, never the window, because the window may be
// gone or showing another feed by the time the read ends.
void TNFForm::ShowFeed(const std::string& url) {
    StopReads();
    // The finish step compares this number with the current one. If feed A is read as number 5 and
    // a click on B moves the count on, A's result no longer matches and is dropped.
    const int generation = ++generation_;
    if (url.empty()) { // a folder: a page without items
        ShowRead(FeedRead{}, url);
        return;
    }
    reading_ = true;
    // New flags for each read, not the old ones reset: a worker still running holds the former
    // flag, and clearing that would set it going again.
    readStop_ = std::make_shared<std::atomic<bool>>(false);
    received_ = std::make_shared<std::atomic<std::int64_t>>(0);
    expected_ = std::make_shared<std::atomic<std::int64_t>>(0);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->show();
    progressTimer_->start();
    ShowStatus(QStringLiteral("Reading ") + QString::fromStdString(url));
    const auto result = std::make_shared<FeedRead>();
    // Runs on the worker while progressTimer_ reads the same counters in the window, hence the
    // atomics. Returning false asks the read to end.
    const Progress progress = [stop = readStop_, received = received_,
                               expected = expected_](std::int64_t got, std::int64_t all) {
        received->store(got);
        expected->store(all);
        return !stop->load() && !ProgramClosing;
    };
    const TIdSocksInfo proxy = PublishedIncomingProxy();
    // Copied here so that the whole read stays with the folder in force at its start, even when
    // UserFolder changes meanwhile.
    const std::string folder = UserFolder;
    QPointer<TNFForm> self(this);
    auto* worker = new WorkerThread([=] { *result = ReadFeed(url, folder, proxy, progress); },
                                    [=] {
                                        if (!self || generation != self->generation_) {
                                            RemoveFile(result->File); // a newer read took its place
                                            return;
                                        }
                                        self->reading_ = false;
                                        self->ShowRead(*result, url);
                                    });
    worker->Start();
}

// Shows a finished read or, for an empty URL, a page without items. It takes over read.File: the
// path is kept in shownXml_ until the next page replaces it or RemoveShownFiles deletes it.
void TNFForm::ShowRead(const FeedRead& read, const std::string& url) {
    progressTimer_->stop();
    ProgressBar1->hide();
    const bool ok = read.Read();
    const std::vector<FeedItem> none;
    const std::string page = BuildFeedPage(ok ? read.Document.Items : none, FeedFontSize, url);
    const std::string oldXml = std::exchange(shownXml_, read.File);
    ShowHtmlInBrowser(page);
    RemoveFile(oldXml);
    if (url.empty())
        ShowStatus(QString());
    else if (!read.Error.empty())
        ShowStatus(QStringLiteral("The feed could not be read: ") + QString::fromStdString(read.Error));
    else
        ShowStatus(read.Document.Items.size() == 1
                       ? QStringLiteral("1 item")
                       : QStringLiteral("%1 items").arg(read.Document.Items.size()));
    // The feed takes its channel title as its name; a failed read keeps it.
    if (ok) {
        // StoreFeed returns true only when the list changed, so the tree is rebuilt for a new name
        // and not on every read. An empty title or URL changes nothing.
        try {
            if (StoreFeed(FeedNameFromTitle(read.Document.ChannelTitle), url)) {
                LoadFeedTree();
                // LoadFeedTree selects the old path again, which a rename has just removed, so the
                // feed is looked up by its URL. URLs stand at even places with their paths one
                // further on; if a URL occurs twice, the last path found stays selected.
                for (std::size_t i = 0; i + 1 < FeedList.Count(); i += 2)
                    if (FeedList[i] == url) SelectPath(FeedList[i + 1]);
                if (QTreeWidgetItem* item = TreeView1->currentItem())
                    Panel4->setText(QStringLiteral(" ") + item->text(0));
            }
        } catch (const std::exception& e) {
            ShowStatus(QStringLiteral("The feed list cannot be saved: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    emit FeedShown();
}

// Writes the page to a new file, points the browser at it and only then deletes the former page,
// so the file on show is not removed beneath the browser. If writing fails, shownPage_ is emptied
// and the browser blanked before the old file goes.
void TNFForm::ShowHtmlInBrowser(const std::string& page) {
    const std::string oldPage = shownPage_;
    const std::string name = UserFolder + GetUniqueHtmlFileName("temp/news");
    try {
        std::filesystem::create_directories(UserFolder + "temp");
        ReplaceScratchFile(name, page);
        shownPage_ = name;
    } catch (const std::exception& e) {
        shownPage_.clear();
        ShowStatus(QStringLiteral("The page cannot be written: ") + QString::fromLocal8Bit(e.what()));
        EmbeddedWB1->ShowBlank();
        RemoveFile(oldPage);
        return;
    }
    const auto settings = CurrentSettings();
    EmbeddedWB1->SetOffline(!settings->OnlineMode);
    // Nothing from the web until the user asks for it.
    EmbeddedWB1->ShowFile(QString::fromStdString(name), {}, false);
    // Offered only in online mode, as the browser has just been set offline otherwise.
    RemoteButton->setVisible(HasRemoteContent(page) && settings->OnlineMode);
    if (oldPage != name) RemoveFile(oldPage);
}

// The exchanges leave both paths empty, so a second call deletes nothing and no later page tries
// to remove these files again.
void TNFForm::RemoveShownFiles() {
    RemoveFile(std::exchange(shownXml_, {}));
    RemoveFile(std::exchange(shownPage_, {}));
    if (RemoteButton != nullptr) RemoteButton->hide();
}

// Returns at once without waiting for the worker. The stopped read still runs its finish step,
// which finds a newer generation_ and deletes the file it brought. CurrentFeedUrl is left alone,
// so callers that blank the page clear it themselves.
void TNFForm::StopReads() {
    if (readStop_) readStop_->store(true);
    ++generation_; // what a stopped read brings is dropped
    reading_ = false;
    progressTimer_->stop();
    ProgressBar1->hide();
}

void TNFForm::OpenLink(const QUrl& url) {
    const auto settings = CurrentSettings();
    const CustomBrowser browser{settings->UseCustomBrowser,
                                QString::fromStdString(settings->CustomBrowserPath),
                                QString::fromStdString(settings->CustomBrowserParams)};
    const LinkOpened opened = OpenLinkOutside(url, browser, [this](const QUrl& mail) {
        if (OpenMailLink) OpenMailLink(mail);
    });
    const QString shown = url.toDisplayString().left(120);
    if (opened == LinkOpened::Refused)
        ShowStatus(QStringLiteral("Not opened (only web and mail links open): ") + shown);
    else if (opened == LinkOpened::NoProgram)
        ShowStatus(QStringLiteral("No browser could be started for ") + shown);
}

void TNFForm::Timer1Timer() {
    CheckAllFeeds();
    SaveRssSettings();
}

// Reads every feed in turn on one worker and compares the titles with those of the previous check.
// checking_ stays true until the finish step runs, even after a stop, so two checks never overlap.
void TNFForm::CheckAllFeeds() {
    if (checking_) return; // the last one is still reading
    const std::vector<FeedSource> feeds = FeedsToCheck();
    checking_ = true;
    checkStop_ = std::make_shared<std::atomic<bool>>(false);
    const auto result = std::make_shared<FeedCheckResult>();
    const TIdSocksInfo proxy = PublishedIncomingProxy();
    const std::string folder = UserFolder;
    const Progress go_on = [stop = checkStop_](std::int64_t, std::int64_t) {
        return !stop->load() && !ProgramClosing;
    };
    QPointer<TNFForm> self(this);
    const auto stop = checkStop_;
    auto* worker = new WorkerThread(
        [=] {
            for (const FeedSource& feed : feeds) {
                if (stop->load() || ProgramClosing) {
                    // Feeds skipped by a stop are listed as unread like failed ones, so that
                    // SeenAfterCheck can tell them from feeds that were read and had no items.
                    result->Unread.push_back(feed.Name);
                    continue;
                }
                const FeedRead read = ReadFeed(feed.Url, folder, proxy, go_on);
                // Only the parsed items are needed here, so the file goes at once, whether or not
                // the read succeeded.
                RemoveFile(read.File);
                if (!read.Read()) {
                    result->Unread.push_back(feed.Name);
                    continue;
                }
                for (const FeedItem& item : read.Document.Items)
                    result->Found.insert(result->Found.end(), {feed.Name, item.Title});
            }
        },
        [=] {
            if (!self) return;
            self->checking_ = false;
            // Returning before SeenFeedItems is touched keeps one profile's titles out of the next
            // one's list. checking_ is already reset, so that the new profile can check.
            if (stop->load()) return; // the profile was left meanwhile
            // The comparison has to come first: the next line overwrites the list it compares
            // with.
            const std::vector<std::string> lines = NewFeedTickerLines(result->Found, SeenFeedItems);
            SeenFeedItems = SeenAfterCheck(*result, SeenFeedItems);
            if (!lines.empty()) {
                {
                    // The inner block releases the lock before ShowTicker runs, so the ticker can
                    // take it itself.
                    LockGuard guard(TickerItemsLock);
                    for (const std::string& line : lines)
                        TickerItems.Add(line);
                }
                if (self->ShowTicker) self->ShowTicker();
            }
            emit self->FeedsChecked();
        });
    worker->Start();
}

} // namespace zora
