#pragma once
// The browser control of the preview and the viewers: a web view that shows
// the program's own page files and nothing else. Scripts, plug-ins and
// windows of their own never run; every request leaves the machine only when
// remote content is allowed for the page shown and the view is online; a
// page may read local files only from the folders given with it; no
// navigation ever replaces the page (a clicked link is handed to the owner,
// who opens it outside).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QStringList>
#include <QUrl>
#include <QWebEngineView>

class QPrinter;
class QWebEngineProfile;

namespace zora {

class MailBrowserPage;
class MailRequestFilter;

class MailBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit MailBrowser(QWidget* parent = nullptr);
    ~MailBrowser() override;

    // Shows a page file of the program. Its sub-resources may come from the
    // file itself and from files inside `localFolders`; from the network only
    // when `remoteAllowed` and the view is online.
    void ShowFile(const QString& path, const QStringList& localFolders, bool remoteAllowed);
    // An empty page; nothing more is requested.
    void ShowBlank();
    // The page shown now loads its remote content too (online only), until
    // the next page.
    void AllowRemoteContent();
    bool RemoteContentAllowed() const;
    // Offline nothing leaves the machine, whatever the page allows.
    void SetOffline(bool offline);
    bool Offline() const;
    // The page file shown; empty for none.
    QString ShownFile() const;
    // Requests refused since the view was made (for the log and the tests).
    int RefusedRequests() const;
    // Prints the shown document; `done` tells whether it worked. The printer
    // is used until then.
    void PrintDocument(QPrinter& printer, std::function<void(bool)> done);
    bool Printing() const { return static_cast<bool>(printDone_); }

signals:
    // A link the user clicked in the page, or a new window it asked for:
    // never shown here.
    void LinkClicked(const QUrl& url);
    // A navigation the page made by itself (a refresh, a form, a frame), refused.
    void NavigationRefused(const QUrl& url);
    // The page shown has loaded (DocumentComplete).
    void DocumentLoaded(bool ok);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class MailBrowserPage;
    // The navigation guard of the page: only the page file itself.
    bool AcceptNavigation(const QUrl& url, int type, bool isMainFrame);

    QWebEngineProfile* profile_;
    MailBrowserPage* page_;
    std::unique_ptr<MailRequestFilter> filter_;
    QUrl shownUrl_;
    std::function<void(bool)> printDone_;
};

} // namespace zora
