#include "platform/ui/mail_browser.h"

#include <utility>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMenu>
#include <QPrinter>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#if defined(__SANITIZE_ADDRESS__)
// The browser engine's own library frees some of its objects by the size of
// another type; with that check on, no program that shows a page would run
// under AddressSanitizer. Every other check stays.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace zora {

namespace {

Q_LOGGING_CATEGORY(lcBrowser, "zora.browser")

bool IsWeb(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QUrl WithoutFragment(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
}

} // namespace

// Decides every request of the page. Chromium asks on its own threads, so the
// page's allowances are read under a lock.
class MailRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    void SetPage(const QUrl& page, const QStringList& folders, bool remote) {
        std::lock_guard lock(mutex_);
        page_ = WithoutFragment(page);
        folders_.clear();
        for (const QString& folder : folders)
            folders_ << QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
        remote_ = remote;
    }
    void AllowRemote() {
        std::lock_guard lock(mutex_);
        remote_ = true;
    }
    bool RemoteAllowed() const {
        std::lock_guard lock(mutex_);
        return remote_;
    }
    std::atomic<bool> offline{false};
    std::atomic<int> refused{0};

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        if (Allowed(url)) return;
        info.block(true);
        ++refused;
        qCDebug(lcBrowser).noquote() << "refused request" << url.toDisplayString();
    }

private:
    bool Allowed(const QUrl& url) const {
        std::lock_guard lock(mutex_);
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("data")) return true; // inside the page already
        if (IsWeb(url)) return remote_ && !offline;
        if (!url.isLocalFile()) return false;
        if (WithoutFragment(url) == page_) return true;
        // No ".." survives cleanPath, so a prefix test keeps the file inside.
        const QString path = QDir::cleanPath(url.toLocalFile());
        for (const QString& folder : folders_)
            if (path.startsWith(folder)) return true;
        return false;
    }

    mutable std::mutex mutex_;
    QUrl page_;
    QStringList folders_;
    bool remote_ = false;
};

class MailBrowserPage : public QWebEnginePage {
public:
    MailBrowserPage(QWebEngineProfile* profile, MailBrowser* view)
        : QWebEnginePage(profile, view), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return view_->AcceptNavigation(url, type, isMainFrame);
    }

private:
    MailBrowser* view_;
};

MailBrowser::MailBrowser(QWidget* parent)
    : QWebEngineView(parent), profile_(new QWebEngineProfile(this)),
      filter_(std::make_unique<MailRequestFilter>()) {
    // Off the record: no cookies, cache or history on the disk.
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    page_ = new MailBrowserPage(profile_, this);
    page_->setUrlRequestInterceptor(filter_.get());
    QWebEngineSettings* s = page_->settings();
    using S = QWebEngineSettings;
    for (const S::WebAttribute off : {S::JavascriptEnabled,
                                      S::JavascriptCanOpenWindows,
                                      S::JavascriptCanAccessClipboard,
                                      S::JavascriptCanPaste,
                                      S::PluginsEnabled,
                                      S::LocalStorageEnabled,
                                      S::HyperlinkAuditingEnabled,
                                      S::DnsPrefetchEnabled,
                                      S::AutoLoadIconsForPage,
                                      S::TouchIconsEnabled,
                                      S::FullScreenSupportEnabled,
                                      S::ScreenCaptureEnabled,
                                      S::WebGLEnabled,
                                      S::AllowRunningInsecureContent,
                                      S::AllowGeolocationOnInsecureOrigins,
                                      S::AllowWindowActivationFromJavaScript,
                                      S::PdfViewerEnabled,
                                      S::NavigateOnDropEnabled,
                                      S::ErrorPageEnabled,
                                      S::FocusOnNavigationEnabled})
        s->setAttribute(off, false);
    s->setAttribute(S::AutoLoadImages, true); // pictures of the mail itself; remote ones pass the filter
    s->setAttribute(S::LocalContentCanAccessFileUrls, true);
    s->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(S::WebRTCPublicInterfacesOnly, true);
    s->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
    setPage(page_);

    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // Never a window of the page's own; a link the user asked for goes outside.
        if (request.isUserInitiated())
            emit LinkClicked(request.requestedUrl());
        else
            emit NavigationRefused(request.requestedUrl());
    });
    connect(page_, &QWebEnginePage::loadFinished, this, &MailBrowser::DocumentLoaded);
    connect(this, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (auto done = std::exchange(printDone_, {})) done(ok);
    });
    connect(page_, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString&, bool ok) {
        if (auto done = std::exchange(printDone_, {})) done(ok);
    });
    // A download the page starts (a link to a file) is never taken.
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
}

MailBrowser::~MailBrowser() {
    // The engine prints on a thread of its own into the caller's printer:
    // the view that started it waits for its end (a minute at most).
    QElapsedTimer waited;
    waited.start();
    while (Printing() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The page goes before its profile and its filter.
    page_->setUrlRequestInterceptor(nullptr);
    setPage(nullptr);
    delete page_;
}

void MailBrowser::ShowFile(const QString& path, const QStringList& localFolders, bool remoteAllowed) {
    shownUrl_ = QUrl::fromLocalFile(QDir(path).absolutePath());
    filter_->SetPage(shownUrl_, localFolders, remoteAllowed);
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                    remoteAllowed && !Offline());
    page_->load(shownUrl_);
}

void MailBrowser::ShowBlank() {
    shownUrl_ = QUrl(QStringLiteral("about:blank"));
    filter_->SetPage(shownUrl_, {}, false);
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page_->setHtml(QString(), shownUrl_);
}

void MailBrowser::AllowRemoteContent() {
    if (Offline() || !shownUrl_.isLocalFile()) return;
    filter_->AllowRemote();
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page_->load(shownUrl_);
}

bool MailBrowser::RemoteContentAllowed() const {
    return filter_->RemoteAllowed() && !Offline();
}

void MailBrowser::SetOffline(bool offline) {
    // The filter refuses what the page shown asks for from now on; the
    // engine's own setting follows with the next page.
    filter_->offline = offline;
}

bool MailBrowser::Offline() const {
    return filter_->offline;
}

QString MailBrowser::ShownFile() const {
    return shownUrl_.isLocalFile() ? shownUrl_.toLocalFile() : QString();
}

int MailBrowser::RefusedRequests() const {
    return filter_->refused;
}

void MailBrowser::PrintDocument(QPrinter& printer, std::function<void(bool)> done) {
    if (printDone_ || !shownUrl_.isLocalFile()) { // a print still running, or nothing to print
        done(false);
        return;
    }
    printDone_ = std::move(done);
    // A PDF file is written by the page itself, so that its text stays text
    // (the printer path paints the pages as pictures).
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        page_->printToPdf(printer.outputFileName(), printer.pageLayout(), printer.pageRanges());
        return;
    }
    print(&printer);
}

bool MailBrowser::AcceptNavigation(const QUrl& url, int type, bool isMainFrame) {
    if (isMainFrame && url.isLocalFile() && WithoutFragment(url) == WithoutFragment(shownUrl_)) return true;
    if (!isMainFrame) {
        // A frame of the page: empty ones, and web pages where remote content may load.
        if (url.scheme() == QLatin1String("about")) return true;
        if (IsWeb(url) && RemoteContentAllowed() && type != QWebEnginePage::NavigationTypeLinkClicked)
            return true;
    }
    if (type == QWebEnginePage::NavigationTypeLinkClicked)
        emit LinkClicked(url);
    else
        emit NavigationRefused(url);
    return false;
}

void MailBrowser::contextMenuEvent(QContextMenuEvent* event) {
    // Only what reads the page: no reload, no source, no saving, no new windows.
    QMenu menu(this);
    menu.addAction(pageAction(QWebEnginePage::Copy));
    menu.addAction(pageAction(QWebEnginePage::SelectAll));
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    if (request != nullptr && request->linkUrl().isValid())
        menu.addAction(pageAction(QWebEnginePage::CopyLinkToClipboard));
    menu.exec(event->globalPos());
}

} // namespace zora
