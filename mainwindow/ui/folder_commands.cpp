// The folder tree's menu: new folder, properties, rename and delete of a
// folder, and the commands over all mails of a folder (delete them, remove
// their attachments, mark them read, run the filter rules over them).

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/message_tables.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/main_input_box.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "filters/spam_commands.h"
#include "mainwindow/ui/main_window.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/store_rewrite.h"
#include "store/ui/folder_dialog.h"
#include "store/ui/folder_tree_view.h"
#include "store/unread_list.h"
#include "transfer/ui/account_list_boxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTreeWidget>

namespace zora {

namespace {

// Gives the caption from the language table, or the English fallback when that entry is empty.
QString Entry(std::size_t entry, const char* fallback) {
    const std::string text = LanguageTexts[entry];
    return QString::fromStdString(text.empty() ? fallback : text);
}

} // namespace

void TForm1::BuildFolderCommands() {
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    const auto add = [this](const char* text, const char* name, void (TForm1::*handler)()) {
        QAction* action = Named(PopupMenu1->addAction(QString::fromLatin1(text)), name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    NewFolder1 = add("New folder", "NewFolder1", &TForm1::NewFolder1Click);
    Properties1 = add("Properties", "Properties1", &TForm1::Properties1Click);
    Rename1 = add("Rename", "Rename1", &TForm1::Rename1Click);
    DeleteFolder1 = add("Delete folder", "DeleteFolder1", &TForm1::DeleteFolder1Click);
    PopupMenu1->addSeparator();
    Deleteallemals1 = add("Delete all eMails", "Deleteallemals1", &TForm1::Deleteallemals1Click);
    Deleteallattachmentsinthisfolder1 =
        add("Delete all attachments in this folder", "Deleteallattachmentsinthisfolder1",
            &TForm1::Deleteallattachmentsinthisfolder1Click);
    MarkalleMailsasread2 =
        add("Mark all eMails as read", "MarkalleMailsasread2", &TForm1::MarkalleMailsasread2Click);
    Usefilter1 = add("Use filter", "Usefilter1", &TForm1::Usefilter1Click);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the custom policy the tree sends this signal instead of opening a menu itself. The
    // position is relative to the viewport, not to the whole widget, so it is the viewport that
    // maps it to the screen.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at)); });
}

// Null when no folder or more than one is selected, which the handlers take as nothing to act on.
// The node belongs to the tree, so they copy its path out before AfterFolderChange rebuilds the
// tree.
const FolderNode* TForm1::SelectedFolderNode() const {
    const auto items = TreeView1->selectedItems();
    return items.size() == 1 ? TreeView1->NodeOf(items.front()) : nullptr;
}

// True means the command must stop, and the user has already been told. A single running worker or
// send is enough to refuse.
bool TForm1::RefuseWhileMailMoves() {
    if (RunningWorkerCount() == 0 && RunningSendCount() == 0) return false;
    Modal().Message(this, QString::fromStdString(InfoCaption), QString::fromStdString(MessageTexts[34]),
                    MessageKind::Information);
    return true;
}

void TForm1::AfterFolderChange() {
    // The check and the outbox go by the account-derived lists.
    try {
        // A failure here is shown but does not stop the tree from being rebuilt, so the tree still
        // follows the changed folder settings.
        FillAccountList();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
    }
    RebuildFolderTree();
}

void TForm1::NewFolder1Click() {
    const FolderNode* node = SelectedFolderNode();
    std::string parent;
    if (node != nullptr) {
        const std::string path = FolderPathOfNode(*node);
        // Folder settings are keyed by paths ending in a backslash. The root already is one, so
        // nothing is added to it: "Inbox\Work" becomes "Inbox\Work\", the root stays "\". Without
        // a selection the parent stays empty.
        parent = path == "\\" ? path : path + "\\";
    }
    Form7->ShowNewFolder(parent);
}

void TForm1::Properties1Click() {
    const FolderNode* node = SelectedFolderNode();
    if (node == nullptr) return;
    const std::string path = FolderPathOfNode(*node);
    Form7->ShowProperties(path == "\\" ? path : path + "\\");
}

void TForm1::DeleteFolder1Click() {
    if (const FolderNode* node = SelectedFolderNode(); node != nullptr) {
        const std::string path = FolderPathOfNode(*node);
        // The root is ruled out before the question is asked, so it cannot be deleted and brings
        // up no prompt.
        if (path != "\\" && Modal().Question(this, QString::fromStdString(QuestionCaption),
                                             QString::fromStdString(MessageTexts[27] + ": " + path + "\\")))
            DeleteFolderSettings(path + "\\", true);
    }
    // Runs even when nothing was selected or the question was declined; the tree is then just
    // built anew.
    AfterFolderChange();
}

void TForm1::Rename1Click() {
    if (RefuseWhileMailMoves()) return;
    // The timer is stopped so that no automatic check begins while the input box is open or the
    // paths change. The guard starts it again on every way out below, but only if it was running
    // before.
    const bool autoCheck = Timer3->isActive();
    Timer3->stop();
    const auto resume = qScopeGuard([this, autoCheck] {
        if (autoCheck) Timer3->start();
    });
    const FolderNode* node = SelectedFolderNode();
    if (node == nullptr) return;
    if (Form30 == nullptr) return;
    Form30->setWindowTitle(Entry(289, "Rename"));
    Form30->TntLabel1->setText(Entry(312, "New name:"));
    Form30->TntEdit1->setEchoMode(QLineEdit::Normal);
    Form30->TntEdit1->clear();
    Form30->InputCancelled = true;
    Modal().Exec(*Form30);
    if (Form30->InputCancelled) return;
    const std::string oldPath = FolderPathOfNode(*node);
    const std::string name = TForm7::StrippedName(Form30->TntEdit1->text()).trimmed().toStdString();
    // The root keeps its name, and a name with nothing left after stripping and trimming is
    // ignored.
    if (oldPath == "\\" || name.empty()) return;
    const std::size_t cut = oldPath.rfind('\\');
    // Only the last part of the path is replaced. For "Inbox\Work" the cut is at 5, so "Inbox\" is
    // kept and the name "Jobs" gives "Inbox\Jobs\". A path without a backslash has no parent part
    // and becomes "Jobs\".
    const std::string newPath = (cut == std::string::npos ? "" : oldPath.substr(0, cut + 1)) + name + "\\";
    // A path already in use ends the command without a message, so two folders cannot end up under
    // one path.
    if (FolderSettingsContains(newPath)) return;
    RenameFolderSettings(oldPath + "\\", newPath);
    AfterFolderChange();
}

void TForm1::Deleteallemals1Click() {
    if (SelectedFolderNode() == nullptr) return;
    // The folder is opened first because the deletion works on the list's rows: selecting all
    // without this would take the mails of whatever folder was listed before.
    ListView1Click();
    ListView3->selectAll();
    ToolButton5Click();
}

void TForm1::Deleteallattachmentsinthisfolder1Click() {
    // Stopped before the refusal test here, unlike in Rename1Click; the guard covers that early
    // return as well, so a refused command leaves the automatic check running.
    const bool autoCheck = Timer3->isActive();
    Timer3->stop();
    const auto resume = qScopeGuard([this, autoCheck] {
        if (autoCheck) Timer3->start();
    });
    if (RefuseWhileMailMoves()) return;
    const FolderNode* node = SelectedFolderNode();
    if (node == nullptr) return;
    if (!Modal().Question(this, QString::fromStdString(QuestionCaption),
                          Entry(755, "Do you really want to delete all attachments in this folder?")))
        return;
    const std::string folder = FolderPathOfNode(*node) + "\\";
    try {
        CompactMailStore(folder);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
    }
    // Refilled after a failure too, so the list shows the folder as it stands now.
    FillMessageList(folder, "", true);
}

void TForm1::MarkalleMailsasread2Click() {
    if (SelectedFolderNode() == nullptr) return;
    ListView1Click();
    ListView3->selectAll();
    // One pass over the unread list for the whole folder, however many rows.
    StringList marks;
    // The marks form one flat list with four entries a mail, in the order subject, sender, date,
    // id; three mails give twelve. RemoveUnreadMarks gets no other separation between mails, so
    // order and count must stay as they are.
    for (const MessageRowFields& row : SelectedRows())
        for (const std::string* line : {&row.Subject, &row.From, &row.DateText, &row.Id})
            marks.Add(*line);
    RemoveUnreadMarks(marks);
    RebuildFolderTree();
    // The tree has just been rebuilt, so the folder comes from the settings and not from a node
    // fetched earlier.
    FillMessageList(CurrentSettings()->CurrentFolder, "", true);
}

void TForm1::Usefilter1Click() {
    if (SelectedFolderNode() == nullptr) return;
    ListView1Click();
    // Read after ListView1Click has opened the selected folder.
    const std::string folder = CurrentSettings()->CurrentFolder;
    // The callback holds its own copy of the folder, so it refills the list for the folder that
    // was filtered and does not depend on this method still running.
    ApplyFiltersToFolder(folder, [this, folder] { FillMessageList(folder, "", true); });
}

} // namespace zora
