// The folder tree of the main window: a click or a key opens a folder, mails
// of the list dropped on a folder move there, its keys act on the list's
// selection; the contact list below it.

#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/folder_tree.h"
#include "store/mail_moves.h"
#include "store/ui/folder_tree_view.h"

#include <set>

#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTreeView>

namespace zora {

namespace {

// The folder line of a node: its path with the final "\", the root "\".
std::string FolderKeyOf(const FolderNode& node) {
    const std::string path = FolderPathOfNode(node);
    return path == "\\" ? path : path + "\\";
}

std::string KeyOf(const MailSelection& s) {
    return s.Id + '\n' + s.Folder + '\n' + s.DateText + '\n' + s.From + '\n' + s.Subject + '\n' + s.ToAddress;
}

} // namespace

void TForm1::ListView1Click() {
    FolderNode* node = FolderTreeNodes.Selected;
    if (node == nullptr) return;
    HideNewMailTicker();
    FillMessageList(FolderKeyOf(*node), "", true);
    EmptyPreview();
    TntEdit1->clear();
    TntEdit1->setPlaceholderText(QString::fromStdString(LanguageTexts[281]));
}

void TForm1::TreeView1DragDrop(FolderNode* node) {
    if (node == nullptr) return;
    MoveSelectedRowsTo(FolderKeyOf(*node));
}

void TForm1::MoveSelectedRowsTo(const std::string& target) {
    if (target == CurrentSettings()->CurrentFolder) return; // the mails are there already
    ClearPreview();
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.empty()) return;
    const long first = FirstSelectedRow();
    MailSelectionList selection = SelectionOfRows(rows);
    try {
        MoveSelectedMails(selection, target);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return; // the rows stay: the list shows what the index file holds
    }
    // A mail the index no longer holds as listed did not move: its row stays.
    std::set<std::string> stayed;
    for (const MailSelection& s : selection)
        stayed.insert(KeyOf(s));
    auto* model = ListView3->selectionModel();
    for (const QModelIndex& index : model->selectedRows()) {
        const MessageRow& r = MessageList->Row(index.row());
        const MessageRowFields f = r.Fields();
        const MailSelection s{f.From, f.Subject, f.DateText, f.ToAddress, f.Folder, f.Id, false};
        if (stayed.count(KeyOf(s)) > 0)
            model->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    DeleteSelectedRows();
    FitListColumn();
    SelectListItem(first);
    ShowRowCount();
}

void TForm1::TreeView1KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    HandleMainShortcut(key, modifiers);
    if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
        selectItemAttached_ = false;
        ListView3->selectAll();
        selectItemAttached_ = true;
    } else if (key == Qt::Key_Delete) {
        // The list's selected mails, never the folder.
        if (modifiers & Qt::ShiftModifier)
            DeleteListedMails(true);
        else
            ToolButton5Click();
    } else if (key != Qt::Key_Space && key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
               key != Qt::Key_Meta) {
        ListView1Click(); // moving through the tree shows each folder
    }
}

void TForm1::ShowContacts1Click() {
    ChangeSettings([](Settings& s) { s.ShowContacts = !s.ShowContacts; });
    ShowContactList();
    SaveSettingsOrShowError();
}

void TForm1::ShowContactList() {
    const bool show = CurrentSettings()->ShowContacts;
    ShowContacts1->setChecked(show);
    ListBox1->setVisible(show);
}

} // namespace zora
