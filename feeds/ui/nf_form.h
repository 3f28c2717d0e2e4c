#pragma once
// The news-feed window (TNFForm, "News feeds"): the tree of folders and feeds
// on the left, the selected feed as a page on the right, the timed check at
// the bottom. Feeds are read on worker threads, so the window stays usable
// while a server is slow or silent; a newer selection replaces a read still
// running. Main thread only.

#include "feeds/feed_download.h"
#include "store/folder_tree.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QList>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zora {

class MailBrowser;

class TNFForm : public QWidget {
    Q_OBJECT
public:
    explicit TNFForm(QWidget* parent = nullptr);
    ~TNFForm() override;

    QTreeWidget* TreeView1;
    QLabel* Panel4;
    QToolButton* RemoteButton; // loads the pictures of the page from the web
    MailBrowser* EmbeddedWB1;
    QWidget* Panel1; // the bottom panel
    QCheckBox* CheckBox1;
    QLineEdit* Edit1;
    QProgressBar* ProgressBar1;
    QLabel* StatusLabel; // what the last read did
    QMenu* PopupMenu1;
    QAction* Refresh1;
    QAction* Add1;
    QAction* NewFolder1;
    QAction* Delete1;
    QMenu* Size1;
    std::array<QAction*, 7> SizeItems{}; // N11 to N71
    QTimer* Timer1;

    // What the window asks of the program around it: the new-mail ticker
    // shown, and a mail opened for a mailto link.
    std::function<void()> ShowTicker;
    std::function<void(const QUrl&)> OpenMailLink;
    // The main window's pictures: the folder and feed images of the tree.
    void SetImages(const QList<QPixmap>& images);
    void ApplyLanguageTexts();

    // At the start of a profile: the tree from "RSSList.dat" with the nodes
    // of "RSSFolderState.dat" expanded, and "RssSettings.dat".
    void LoadForProfile();
    // Before a profile is left: reads stopped, the page and its files gone.
    void LeaveProfile();

    void LoadFeedTree();
    void LoadRssSettings();
    void SaveRssSettings();

    void TreeView1Click();
    void Refresh1Click();
    void Timer1Timer();
    void PopupMenu1Popup();
    void Add1Click();
    void NewFolder1Click();
    void Delete1Click();
    void N11Click(int size);
    void CheckBox1Click();
    void Edit1Change();
    void CheckAllFeeds();

    // A feed read for the page, or a timed check, is running.
    bool Reading() const { return reading_; }
    bool Checking() const { return checking_; }

    // The URL of the feed whose page is shown; '' makes the next selection read again.
    std::string CurrentFeedUrl;
    // The tree as data; TreeView1 shows it.
    FolderTree FeedTree;

signals:
    // A feed's page is shown (after a read, also a failed one).
    void FeedShown();
    // A timed check has ended.
    void FeedsChecked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    void BuildMenu();
    void DrawTree();
    FolderNode* NodeOf(const QTreeWidgetItem* item) const;
    std::string SelectedPath() const;
    bool SelectedIsFolder() const;
    void SelectPath(const std::string& path);
    void ShowFeed(const std::string& url);
    void ShowRead(const FeedRead& read, const std::string& url);
    void ShowHtmlInBrowser(const std::string& page);
    void RemoveShownFiles();
    void OpenLink(const QUrl& url);
    void ShowStatus(const QString& text);
    void StopReads();

    QList<QPixmap> images_;
    bool reading_ = false;
    bool checking_ = false;
    bool settingsLoading_ = false;
    int generation_ = 0; // of the read for the page: a newer one wins
    std::shared_ptr<std::atomic<bool>> readStop_;
    std::shared_ptr<std::atomic<bool>> checkStop_;
    std::shared_ptr<std::atomic<std::int64_t>> received_, expected_;
    QTimer* progressTimer_;
    std::string shownXml_, shownPage_; // the files of the page shown
};

extern TNFForm* NFForm;

} // namespace zora
