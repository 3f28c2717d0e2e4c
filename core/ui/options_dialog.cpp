/*
 * Builds the options dialog and keeps its controls, the settings store and the running program in
 * step. The page builders register bindings and enable rules, and ShowSettings runs these to fill
 * the controls. A change by the user comes back through Change, which stores it, reruns the rules
 * and applies the settings. Each showing takes a copy of the settings that reject restores from,
 * while Save and Close writes the store out. Tree nodes find their page by text, so the node
 * entries must stand in the order in which the pages are added.
 */
#include "core/ui/options_dialog.h"

#include "core/core_globals.h"
#include "core/file_listing.h"
#include "core/language_entries.h"
#include "core/language_texts.h"
#include "core/ui/language_apply.h"
#include "core/ui/modal_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/settings_saving.h"

#include <algorithm>

#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm2* Form2 = nullptr;

namespace {

// The node entry of each page, in page order.
constexpr int kPageNodeEntries[] = {322, 327, 328, 329, 687, 224, 166, 643, 797, 255, 644, 796, 172, 168,
                                    645, 175, 646, 167, 688, 689, 170, 169, 669, 670, 671, 205, 793, 672};
// Taken from the entries, so the two tables cannot drift apart unnoticed: one name too many fails
// to compile, though one too few leaves a null pointer at the end.
constexpr int kPageCount = static_cast<int>(std::size(kPageNodeEntries));

// The object names of the pages, in page order.
constexpr const char* kPageNames[kPageCount] = {
    "GeneralPage",     "InterfacePage",   "DefaultsPage",         "NotificationPage",
    "CleanUpPage",     "SecurityPage",    "LanguagePage",         "CheckingPage",
    "ViewingPage",     "ColorsPage",      "ComposePage",          "ReplyPage",
    "ZipPage",         "AttachmentsPage", "DatabasePage",         "BackupPage",
    "EncryptPage",     "SpamPage",        "TrustedPage",          "BlackListPage",
    "ProxyPage",       "TemplatesPage",   "NewMailPage",          "ReplyTextPage",
    "ForwardTextPage", "PrintTextPage",   "ConfirmationTextPage", "CommandsPage"};

// Stands in until real actions are installed, so the dialog can be built and used without checking
// for null at every call.
class NoActions : public OptionsActions {
public:
    void ApplySettings(const Settings&) override {}
    std::vector<std::string> AccountNames() override { return {}; }
    std::vector<std::string> UserNames() override { return {}; }
    void SaveMessageIndex() override {}
    void ResetAddressList() override {}
    std::vector<std::string> ContactAddresses() override { return {}; }
    std::vector<std::string> SentFolderRecipients() override { return {}; }
    void RebuildTemplateMenus() override {}
    void RefreshContactList() override {}
    void RebuildFolderTree() override {}
    void RepaintMessageList() override {}
    // Twelve empty strings rather than an empty vector, because callers are promised twelve values
    // and may index them.
    std::vector<std::string> ProxyValues() override { return std::vector<std::string>(12); }
    void SetProxyValues(const std::vector<std::string>&) override {}
    bool RunDesktopAction(DesktopAction) override { return false; }
    bool AutostartEnabled() override { return false; }
    bool SetAutostart(bool) override { return false; }
    void SetStorePassword(bool, const std::string&) override {}
    BackupSchedule LoadBackupSchedule() override { return {}; }
    void SaveBackupSchedule(const BackupSchedule&) override {}
    void BackupNow(bool) override {}
    void ScanStore() override {}
    void OptimizeStore() override {}
};

OptionsActions* InstalledActions = nullptr;

} // namespace

// The pointer is kept, not owned: the object must outlive its use here. Passing null brings back
// the actions that do nothing.
void SetOptionsActions(OptionsActions* actions) {
    InstalledActions = actions;
}

OptionsActions& Actions() {
    static NoActions none;
    return InstalledActions != nullptr ? *InstalledActions : none;
}

// The order matters. The builders come first because each appends its pages to the shared page
// list, the tree is filled before its signals are connected, and the event filter goes on last.
TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Options"));
    resize(866, 547);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(16);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    BuildGeneralPages();
    BuildMailPages();
    BuildStorePages();
    BuildListPages();
    BuildProxyPage();
    BuildTemplatePages();
    // Index 6 is the seventh page added, the one whose node entry is 166. Adding a page before it
    // means changing this number as well as the tables.
    LanguagePage = Page(6);

    BitBtn22 = new QPushButton(QStringLiteral("Save and Close"), this);
    BitBtn22->setObjectName(QStringLiteral("BitBtn22"));
    // Keeps Enter in an input field from pressing this button and so saving and closing the
    // dialog.
    BitBtn22->setAutoDefault(false);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(TreeView1);
    splitter->addWidget(PageControl1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 640});
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtn22);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    RebuildPageTree();
    connect(BitBtn22, &QPushButton::clicked, this, &TForm2::BitBtn22Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TForm2::TreeView1Click);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    // Escape released anywhere in the dialog closes it without saving.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Returns the scroll area as the page and hands back through `layout` the layout of its inner
// widget, where the builder puts its controls. The stack and pages_ grow together, so one index
// serves both.
QWidget* TForm2::AddPage(const char* name, QVBoxLayout*& layout) {
    auto* scroll = new QScrollArea(PageControl1);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    layout = new QVBoxLayout(inner);
    scroll->setWidget(inner);
    PageControl1->addWidget(scroll);
    pages_.push_back(scroll);
    return scroll;
}

QWidget* TForm2::Page(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

// Compares with the texts of the current language, so a tree still holding the texts of another
// language finds no pages until it is rebuilt. The loop runs to its end without a break, which is
// what lets the later of two equal texts win.
int TForm2::PageOfNodeText(const QString& text) {
    int page = -1;
    for (int i = 0; i < kPageCount; ++i)
        if (QString::fromStdString(LanguageTexts[static_cast<std::size_t>(kPageNodeEntries[i])]) == text)
            page = i;
    return page;
}

void TForm2::RebuildPageTree() {
    // Clearing and refilling must not report a changed current item, which would switch the page
    // being shown.
    const QSignalBlocker quiet(TreeView1);
    TreeView1->clear();
    const auto node = [](int entry) {
        auto* item =
            new QTreeWidgetItem({QString::fromStdString(LanguageTexts[static_cast<std::size_t>(entry)])});
        return item;
    };
    for (const OptionsTreeNode& top : OptionsTreeShape()) {
        QTreeWidgetItem* item = node(top.entry);
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        TreeView1->addTopLevelItem(item);
        for (int child : top.children)
            item->addChild(node(child));
    }
    TreeView1->expandAll();
}

void TForm2::TreeView1Click(QTreeWidgetItem* item) {
    // The current item can be null, as when the tree is emptied, and with several nodes selected
    // there is no single page to show.
    if (item == nullptr || TreeView1->selectedItems().size() > 1) return;
    const int page = PageOfNodeText(item->text(0));
    // A node whose text belongs to no page leaves the present page in place.
    if (page >= 0) PageControl1->setCurrentIndex(page);
}

void TForm2::Change(const std::function<void(Settings&)>& change) {
    ChangeSettings(change);
    // While ShowSettings fills the controls their signals may arrive here too. The value is still
    // stored, but rules and actions wait, or filling the dialog would apply the settings once for
    // every control.
    if (showing_) return;
    RunEnableRules();
    Actions().ApplySettings(*CurrentSettings());
}

void TForm2::RunEnableRules() {
    for (const auto& rule : enableRules_)
        rule();
}

void TForm2::ShowSettings() {
    showing_ = true;
    for (const Binding& b : bindings_)
        if (b.show) b.show();
    showing_ = false;
    // Run once here because Change skips the rules while showing_ is set.
    RunEnableRules();
}

void TForm2::showEvent(QShowEvent* event) {
    ShowSettings();
    // Copied after the controls are filled, so whatever they stored during filling already belongs
    // to the state that reject returns to.
    shownWith_ = *CurrentSettings();
    QDialog::showEvent(event);
}

void TForm2::reject() {
    // The store is live while the dialog is open: what its controls changed goes back.
    ChangeSettings([this](Settings& s) {
        // Only bindings with a restore function take part. A setting without one, such as the list
        // boxes bind, keeps its changes after Escape.
        for (const Binding& b : bindings_)
            if (b.restore) b.restore(s, shownWith_);
    });
    // The controls are refilled from the restored store with showing_ set, so the settings are
    // applied just once, by the next line.
    ShowSettings();
    Actions().ApplySettings(*CurrentSettings());
    QDialog::reject();
}

void TForm2::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // QDialog closes on the Escape press by itself, so the press is swallowed here before the
    // focused child or the dialog gets it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true; // closing waits for the release
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Moving through the tree by keyboard shows the page like a click. The event is not consumed,
    // so the widget still handles it.
    if (watched == TreeView1 && event->type() == QEvent::KeyRelease) TreeView1Click(TreeView1->currentItem());
    if (watched == ListBox2 && event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
            DeleteSelectedTemplate();
        else
            ShowUserTemplate();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::FillFontLists() {
    QStringList fonts = QFontDatabase::families();
    std::sort(fonts.begin(), fonts.end());
    // unique drops only neighbouring duplicates and therefore relies on the sort above.
    fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
    for (QComboBox* box : {ComboBox16, ComboBox3}) {
        // Refilling a box moves its current item, which would otherwise be stored as the user's
        // choice of font. The stored font is not selected again here; ShowSettings does that for
        // bound boxes.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(fonts);
    }
}

void TForm2::FillLanguageList() {
    std::vector<std::string> names = ListFileTitles(ResourceFolder("Languages") + "Languages").Lines();
    // Ignoring case puts "deutsch" before "English"; a plain comparison of bytes would put the
    // capital E (69) before the small d (100).
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) <
               0;
    });
    QStringList items;
    for (const std::string& name : names)
        if (!name.empty()) items << QString::fromStdString(name); // ".keep" names no language
    const QSignalBlocker quiet(RadioGroup1);
    RadioGroup1->SetItems(items);
}

void TForm2::SelectLanguage(const std::string& name) {
    const QStringList items = RadioGroup1->Items();
    int index = static_cast<int>(items.indexOf(QString::fromStdString(name)));
    // When "English" is missing as well the index stays -1, which selects nothing and which
    // RadioGroup1Click ignores.
    if (index < 0) index = static_cast<int>(items.indexOf(QStringLiteral("English")));
    RadioGroup1->SetItemIndex(index);
}

void TForm2::RadioGroup1Click(int index) {
    if (index < 0) return;
    const std::string name = RadioGroup1->Items()[index].toStdString();
    try {
        LoadLanguage(ResourceFolder("Languages"), name);
    } catch (const std::exception& e) {
        // A bad file changes no window and leaves the language chosen before.
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    // Reached only once the file has loaded, so the stored name is that of a language that could
    // be read. The windows take their new texts last.
    ChangeSettings([&](Settings& s) { s.LanguageName = name; });
    ApplyLanguageToWindows();
}

void TForm2::ShowFirstStart() {
    PageControl1->setCurrentWidget(LanguagePage);
    TreeView1->hide();
    Modal().Exec(*this);
    // The same dialog serves later as the ordinary options, which need the tree.
    TreeView1->show();
}

void TForm2::BitBtn22Click() {
    // When saving fails the dialog stays open with the user's changes still in it.
    if (!SaveSettingsOrShowError()) return;
    shownWith_ = *CurrentSettings();
    accept();
}

} // namespace zora
