// The search window's ways into the main window: its "Search" command in the
// Edit menu, the address searches, and what the results' commands open here.

#include "addressbook/ui/contact_editor.h"
#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/list_settings.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/ui/options_dialog.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/address_search.h"
#include "mainwindow/ui/main_window.h"
#include "store/ui/search_window.h"

#include <QAction>
#include <QMenu>

namespace zora {

namespace {

// The sender's bare address onto or off the black list, and "SpamList.dat" saved.
void ChangeBlackList(const std::string& from, bool add) {
    try {
        ChangeSenderList(ListSetting::BlackList, {from}, add);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    if (Form2 != nullptr) Form2->ShowListSettings();
}

} // namespace

void TForm1::BuildSearchCommands() {
    Search3 = Named(Search2->addAction(QStringLiteral("Search")), "Search3");
    // The search window is made after the main window.
    connect(Search3, &QAction::triggered, this, [this] {
        if (Form10 == nullptr) return;
        HookSearchWindow(*Form10);
        Form10->ShowSearch();
    });
}

void TForm1::HookSearchWindow(TForm10& window) {
    SearchWindowHooks& hooks = window.Hooks;
    // The timer armed for the list's row shown before must not mark this mail.
    hooks.ShowMail = [this](const MessageRowFields& mail, bool inViewer) {
        Timer2->stop();
        ShowMailInPreview(mail, false, inViewer, -1, -1);
        HideNewMailTicker();
    };
    hooks.Answer = [this](const MessageRowFields& mail, int mode) {
        OpenAnswerEditor({mail.Id, mail.DateText, mail.From, mail.Subject, mail.ToAddress},
                         static_cast<AnswerMode>(mode), this);
    };
    hooks.AddToContacts = [](const std::string& from) { ShowContactEditorForSender(from); };
    hooks.BlackList = ChangeBlackList;
    hooks.MailsMoved = [this] { FillMessageList(CurrentSettings()->CurrentFolder, "", true); };
    hooks.CountDragOver = CountDragOver;
}

void TForm1::ShowAddressSearch(AddressSearch kind, const std::string& address) {
    if (Form10 == nullptr) return;
    HookSearchWindow(*Form10);
    Form10->FillFolderChoice();
    std::vector<TMailFile> mails;
    {
        LockGuard lock(MailHeadLock);
        mails = FindAddressMails(kind, address);
    }
    Form10->ShowResults(mails);
}

void TForm1::ShowContactTraffic(const std::string& address) {
    ShowAddressSearch(AddressSearch::Traffic, address);
}

void TForm1::OnSearchMail(QAction* item) {
    if (item != nullptr)
        ShowAddressSearch(AddressSearch::ReceivedAt, MenuItemAddress(item->text().toStdString()));
}

void TForm1::OnSearchMail2(QAction* item) {
    if (item != nullptr)
        ShowAddressSearch(AddressSearch::SentFrom, MenuItemAddress(item->text().toStdString()));
}

} // namespace zora
