/*
 * Carries the account names into the open windows that offer them. AccountListChanged is the entry
 * after a change: it refills the boxes, then rebuilds the menus and the folder tree. The windows
 * are reached through global pointers, and one that is null is skipped.
 */
#include "transfer/ui/account_list_boxes.h"

#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_dialog.h"
#include "filters/ui/filter_rule_editor.h"
#include "store/folder_tree.h"
#include "transfer/account_derived_lists.h"
#include "transfer/ui/account_dialog.h"
#include "transfer/ui/account_menus.h"

#include <QComboBox>
#include <QListWidget>

namespace zora {

namespace {

constexpr std::size_t kAllAccountsText = 719;

void Refill(QComboBox* box, const QStringList& names, const QString& first = {}) {
    if (box == nullptr) return;
    box->clear();
    // Tests for null, not empty: the default argument adds no entry, while an empty but non-null
    // text would add a blank one.
    if (!first.isNull()) box->addItem(first);
    box->addItems(names);
}

} // namespace

void FillAccountList() {
    QStringList names;
    for (const std::string& name : FillAccountDerivedLists())
        names << QString::fromStdString(name);

    if (Form28 != nullptr) Form28->ShowAccountNames(names);
    for (std::size_t i = 0; i < EditorWindows.size(); ++i)
        FillEditorAccountCombo(i);
    if (ZEditor != nullptr) Refill(ZEditor->ComboBox1, names);
    if (Form2 != nullptr && Form2->ComboBox5 != nullptr) {
        Refill(Form2->ComboBox5, names);
        // Clearing the box lost its selection, so the default account is chosen again by name.
        Form2->ComboBox5->setCurrentText(QString::fromStdString(CurrentSettings()->DefaultAccountName));
    }
    if (Form24 != nullptr && Form24->ComboBox6 != nullptr) {
        Refill(Form24->ComboBox6, names, QString::fromStdString(LanguageTexts[kAllAccountsText]));
        Form24->ComboBox6->setCurrentIndex(0);
    }
}

void AccountListChanged() {
    // The steps share one try block, so a failure in one skips those after it.
    try {
        FillAccountList();
        RebuildAccountMenus();
        RebuildFolderTree();
        // The observer is notified again only if the root was collapsed, since the expansion
        // happens after the rebuild.
        if (FolderNode* root = FolderTreeNodes.Root(); root != nullptr && !root->Expanded) {
            root->Expanded = true;
            if (FolderTreeNodes.Observer != nullptr) FolderTreeNodes.Observer->TreeRebuilt();
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zora
