// The news-feed window: its parts, its tree and its files.
#include "feeds/ui/nf_form.h"

#include "core/errors.h"
#include "core/language_texts.h"
#include "core/ui/named_widgets.h"
#include "feeds/feed_list.h"
#include "feeds/feed_settings.h"
#include "feeds/feeds_globals.h"
#include "mainwindow/window_files.h"
#include "platform/ui/mail_browser.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TNFForm* NFForm = nullptr;

namespace {

// The item data under this role is the address of the item's FolderNode. It is valid only while
// FeedTree keeps that node, so whoever rebuilds or clears FeedTree must redraw or clear the widget
// before NodeOf is used again.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kCheckIntervalMs = 180000;

constexpr std::size_t kCaptionEntry = 198, kRefreshEntry = 203, kNewFolderEntry = 325, kDeleteEntry = 649,
                      kAddEntry = 650, kCheckEntry = 746;

// An entry that is empty in the loaded language falls back to the English text given by the
// caller.
QString Text(std::size_t entry, const char* fallback) {
    const std::string text = LanguageTexts[entry];
    return text.empty() ? QString::fromUtf8(fallback) : QString::fromStdString(text);
}

} // namespace

// The order matters: ApplyLanguageTexts writes to the actions and the check box, so BuildWindow
// and BuildMenu come before it. The window starts with an empty tree, and LoadForProfile fills it.
TNFForm::TNFForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NFForm"));
    setWindowTitle(QStringLiteral("News feeds"));
    resize(900, 600);
    BuildWindow();
    BuildMenu();
    Timer1 = Timer("Timer1", kCheckIntervalMs, this);
    connect(Timer1, &QTimer::timeout, this, &TNFForm::Timer1Timer);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(200);
    // Polls the counters the worker stores, so the worker never touches a widget. The bar counts
    // in thousandths: 50000 of 200000 bytes gives 250. An unknown length leaves the range at 0 to
    // 0, which Qt draws as a busy bar, and the minimum holds the value at 1000 if more arrives
    // than announced.
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        const auto expected = expected_ ? expected_->load() : 0;
        const auto received = received_ ? received_->load() : 0;
        ProgressBar1->setRange(0, expected > 0 ? 1000 : 0); // busy without a length
        if (expected > 0)
            ProgressBar1->setValue(
                static_cast<int>(std::min<std::int64_t>(1000, received * 1000 / expected)));
    });
    ApplyLanguageTexts();
    FeedTree.Clear();
    DrawTree();
}

// The workers are told to stop but not waited for. StopReads uses the timer and the progress bar,
// which still exist here because Qt deletes child objects only after this body.
TNFForm::~TNFForm() {
    if (checkStop_) checkStop_->store(true);
    StopReads();
    RemoveShownFiles();
}

void TNFForm::BuildWindow() {
    auto* splitter = Named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    TreeView1 = Named(new QTreeWidget(splitter), "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(TreeView1, &QTreeWidget::itemActivated, this, [this] { TreeView1Click(); });
    // The nodes, not the widget items, keep the expansion, since items are thrown away on every
    // redraw. ExpandedFolderPaths reads these flags when the tree is reloaded and when the window
    // closes.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (FolderNode* node = NodeOf(item)) node->Expanded = true;
    });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (FolderNode* node = NodeOf(item)) node->Expanded = false;
    });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click selects the node under it first.
        if (QTreeWidgetItem* item = TreeView1->itemAt(at)) TreeView1->setCurrentItem(item);
        PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at));
    });

    auto* right = Pane("Panel3", splitter);
    Panel4 = Named(new QLabel(right), "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    Panel4->setMinimumHeight(24);
    RemoteButton = Named(new QToolButton(right), "RemoteButton");
    RemoteButton->setText(QStringLiteral("Load remote content"));
    RemoteButton->setToolTip(
        QStringLiteral("Pictures of this feed from the Internet are blocked; load them now"));
    RemoteButton->hide();
    // Lets remote content in for the page on show. ShowHtmlInBrowser loads each new page blocked
    // and decides again whether the button appears.
    connect(RemoteButton, &QToolButton::clicked, this, [this] {
        RemoteButton->hide();
        EmbeddedWB1->AllowRemoteContent();
    });
    EmbeddedWB1 = Named(new MailBrowser(right), "EmbeddedWB1");
    connect(EmbeddedWB1, &MailBrowser::LinkClicked, this, &TNFForm::OpenLink);
    auto* header = new QHBoxLayout;
    header->addWidget(Panel4, 1);
    header->addWidget(RemoteButton);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(header);
    column->addWidget(EmbeddedWB1, 1);
    // Extra width goes to the page while the tree keeps its own; the starting widths 240 and 660
    // add up to the window's 900.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 660});

    Panel1 = Pane("Panel1", this);
    CheckBox1 = Named(new QCheckBox(Panel1), "CheckBox1");
    Edit1 = Named(new QLineEdit(QStringLiteral("3"), Panel1), "Edit1");
    Edit1->setMaximumWidth(60);
    ProgressBar1 = Named(new QProgressBar(Panel1), "ProgressBar1");
    ProgressBar1->setMaximumWidth(160);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    StatusLabel = Named(new QLabel(Panel1), "StatusLabel");
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // `clicked` comes only from the user, not from setChecked, so loading the settings does not
    // run CheckBox1Click. `textChanged` on the next line does fire on setText, which is why
    // LoadRssSettings sets settingsLoading_.
    connect(CheckBox1, &QCheckBox::clicked, this, &TNFForm::CheckBox1Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TNFForm::Edit1Change);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->addWidget(CheckBox1);
    bottom->addWidget(Edit1);
    bottom->addSpacing(12);
    bottom->addWidget(ProgressBar1);
    bottom->addWidget(StatusLabel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(Panel1);
}

// Creates the actions without texts; ApplyLanguageTexts fills them in, and again at each profile
// change. PopupMenu1Popup runs just before the menu shows and sets what depends on the selected
// node and the font size.
void TNFForm::BuildMenu() {
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Refresh1 = Named(PopupMenu1->addAction(QString()), "Refresh1");
    Add1 = Named(PopupMenu1->addAction(QString()), "Add1");
    NewFolder1 = Named(PopupMenu1->addAction(QString()), "NewFolder1");
    Delete1 = Named(PopupMenu1->addAction(QString()), "Delete1");
    Size1 = Named(PopupMenu1->addMenu(QStringLiteral("Size")), "Size1");
    for (int n = 1; n <= 7; ++n) {
        QAction* item = Size1->addAction(QString::number(n));
        item->setObjectName(QStringLiteral("N%11").arg(n));
        connect(item, &QAction::triggered, this, [this, n] { N11Click(n); });
        // Size n sits at index n - 1, so size 3 is at index 2; PopupMenu1Popup relies on this when
        // it ticks the size in use.
        SizeItems[static_cast<std::size_t>(n - 1)] = item;
    }
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TNFForm::PopupMenu1Popup);
    connect(Refresh1, &QAction::triggered, this, &TNFForm::Refresh1Click);
    connect(Add1, &QAction::triggered, this, &TNFForm::Add1Click);
    connect(NewFolder1, &QAction::triggered, this, &TNFForm::NewFolder1Click);
    connect(Delete1, &QAction::triggered, this, &TNFForm::Delete1Click);
}

void TNFForm::ApplyLanguageTexts() {
    setWindowTitle(Text(kCaptionEntry, "News feeds"));
    Refresh1->setText(Text(kRefreshEntry, "Refresh"));
    Add1->setText(Text(kAddEntry, "Add"));
    NewFolder1->setText(Text(kNewFolderEntry, "New Folder"));
    Delete1->setText(Text(kDeleteEntry, "Delete"));
    CheckBox1->setText(Text(kCheckEntry, "Check all X minutes for updates:"));
}

// The icons are chosen while the items are made, so new images need a full redraw.
void TNFForm::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    DrawTree();
}

// Gives null for a null item and for one without stored data, so callers can pass currentItem()
// unchecked but must test the result.
FolderNode* TNFForm::NodeOf(const QTreeWidgetItem* item) const {
    return item == nullptr ? nullptr
                           : reinterpret_cast<FolderNode*>(item->data(0, kNodeRole).value<quintptr>());
}

// A folder's path comes without the closing "\" that its list entry has, so Delete1Click adds it
// before looking for the entry.
std::string TNFForm::SelectedPath() const {
    const FolderNode* node = NodeOf(TreeView1->currentItem());
    return node == nullptr ? std::string() : FolderPathOfNode(*node);
}

// Goes by the node's image, the mark BuildFeedTree gives to folders. No selection counts as no
// folder.
bool TNFForm::SelectedIsFolder() const {
    const FolderNode* node = NodeOf(TreeView1->currentItem());
    return node != nullptr && node->ImageIndex == feed_image::Folder;
}

// Rebuilds all items from FeedTree and drops the selection with the old ones, so callers that want
// to keep it note the path first and call SelectPath afterwards.
void TNFForm::DrawTree() {
    // The image must exist at that index: the feed image at 22 needs a list of at least 23.
    // Otherwise the style's own icon stands in.
    const QIcon folder = images_.size() > feed_image::Folder ? QIcon(images_[feed_image::Folder])
                                                             : style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon feed = images_.size() > feed_image::Feed ? QIcon(images_[feed_image::Feed])
                                                         : style()->standardIcon(QStyle::SP_FileIcon);
    // Expanding items here is not the user's doing, so the handlers that write to the nodes stay
    // out of it.
    const QSignalBlocker quiet(TreeView1);
    TreeView1->clear();
    // A std::function, so that the lambda can call itself for the children.
    const std::function<void(FolderNode&, QTreeWidgetItem*)> add = [&](FolderNode& node,
                                                                       QTreeWidgetItem* parent) {
        auto* item = parent == nullptr ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(parent);
        item->setText(0, QString::fromStdString(node.Caption));
        item->setIcon(0, node.ImageIndex == feed_image::Folder ? folder : feed);
        item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
        for (const auto& child : node.Children)
            add(*child, item);
        item->setExpanded(node.Expanded);
    };
    for (const auto& top : FeedTree.TopNodes())
        add(*top, nullptr);
    if (TreeView1->topLevelItemCount() > 0) TreeView1->scrollToItem(TreeView1->topLevelItem(0));
}

// Only moves the selection and does not read the feed. A path that is not in the tree leaves the
// selection as it is.
void TNFForm::SelectPath(const std::string& path) {
    if (path.empty()) return;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        if (const FolderNode* node = NodeOf(*it); node && FolderPathOfNode(*node) == path) {
            const QSignalBlocker quiet(TreeView1);
            TreeView1->setCurrentItem(*it);
            return;
        }
    }
}

// Reads the list again and rebuilds the tree, carrying expansion and selection over as paths,
// because the nodes themselves are replaced. The feed commands call it after each change.
void TNFForm::LoadFeedTree() {
    // Both lines must run before BuildFeedTree: they follow node addresses that are no longer
    // valid once the tree is rebuilt.
    const std::vector<std::string> expanded = ExpandedFolderPaths(FeedTree);
    const std::string selected = SelectedPath();
    try {
        LoadFeedList();
    } catch (const FileError& e) {
        ShowStatus(QStringLiteral("The feed list cannot be read: ") + QString::fromLocal8Bit(e.what()));
    }
    BuildFeedTree(FeedTree);
    // Has to come before DrawTree, which copies each node's Expanded flag to its item.
    ExpandSavedFolders(FeedTree, expanded);
    DrawTree();
    SelectPath(selected);
}

// Switches the window to the profile now in force. Reads are stopped and files removed first, so
// that nothing from the former profile appears later, and the emptied tree makes LoadFeedTree find
// no old expansion or selection to carry over.
void TNFForm::LoadForProfile() {
    ApplyLanguageTexts(); // the profile's language is in force by now
    StopReads();
    RemoveShownFiles();
    CurrentFeedUrl.clear();
    {
        // Its items point at the nodes freed next: the old profile's selection goes with them.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->clear();
    }
    FeedTree.Clear();
    LoadFeedTree();
    try {
        // LoadFeedTree has drawn the tree without the saved expansion, hence the second drawing.
        // If the state file cannot be read, the tree stays as drawn and the settings are still
        // loaded.
        ExpandSavedFolders(FeedTree, LoadFeedFolderState());
        DrawTree();
    } catch (const FileError& e) {
        ShowStatus(QString::fromLocal8Bit(e.what()));
    }
    LoadRssSettings();
    Panel4->clear();
    EmbeddedWB1->ShowBlank();
}

// The running check is only asked to stop; its finish step then discards what it found. The tree
// stays filled until LoadForProfile clears it.
void TNFForm::LeaveProfile() {
    Timer1->stop();
    if (checkStop_) checkStop_->store(true);
    StopReads();
    RemoveShownFiles();
    CurrentFeedUrl.clear();
    EmbeddedWB1->ShowBlank();
}

void TNFForm::LoadRssSettings() {
    // Starts from the values in use, so a missing file, or one with fewer lines, changes only what
    // was read.
    RssSettings s{CheckBox1->isChecked(), Edit1->text().toStdString(), FeedFontSize};
    try {
        // The prefix is needed: inside the class the plain name means this method, which takes no
        // argument.
        zora::LoadRssSettings(s);
    } catch (const FileError& e) {
        ShowStatus(QString::fromLocal8Bit(e.what()));
    }
    // The file is left as it was read: applying it saves nothing.
    settingsLoading_ = true;
    CheckBox1->setChecked(s.AutoCheck);
    Edit1->setText(QString::fromStdString(s.Minutes));
    FeedFontSize = s.FontSize;
    settingsLoading_ = false;
    // Set here as well as in Edit1Change, because setText sends no signal when the text is the
    // same as before.
    Timer1->setInterval(static_cast<int>(FeedCheckInterval(s.Minutes).count()));
    if (s.AutoCheck)
        Timer1->start();
    else
        Timer1->stop();
}

void TNFForm::SaveRssSettings() {
    // Setting Edit1 while loading runs Edit1Change and so arrives here. Without this return it
    // would write the file back with the old font size, which is assigned only after the text.
    if (settingsLoading_) return;
    try {
        zora::SaveRssSettings({CheckBox1->isChecked(), Edit1->text().toStdString(), FeedFontSize});
    } catch (const FileError& e) {
        ShowStatus(QStringLiteral("The feed settings cannot be saved: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TNFForm::ShowStatus(const QString& text) {
    StatusLabel->setText(text);
    // The tooltip gives the whole message when the label is too narrow for it.
    StatusLabel->setToolTip(text);
}

// Saves the expansion while the tree is still there; a failure is shown but does not keep the
// window open. Timer1 and a check under way are not touched here.
void TNFForm::closeEvent(QCloseEvent* event) {
    try {
        SaveFeedFolderState(ExpandedFolderPaths(FeedTree));
    } catch (const FileError& e) {
        ShowStatus(QString::fromLocal8Bit(e.what()));
    }
    // The page is gone with the window, and so are its files.
    StopReads();
    RemoveShownFiles();
    // Lets a click on the same feed read it again when the window is next shown, as its page is
    // gone.
    CurrentFeedUrl.clear();
    EmbeddedWB1->ShowBlank();
    event->accept();
}

void TNFForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through close() so that closeEvent saves the expansion and removes the files.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zora
