// The search window's ways into the main window: its "Search" command in the
// Edit menu, and what the results' commands open here.

#include "addressbook/ui/contact_editor.h"
#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/ui/options_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "store/ui/search_window.h"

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
    Search1 = Named(Edit1->addAction(QStringLiteral("Search")), "Search1");
    // The search window is made after the main window.
    connect(Search1, &QAction::triggered, this, [this] {
        if (Form10 == nullptr) return;
        HookSearchWindow(*Form10);
        Form10->ShowSearch();
    });
}

void TForm1::HookSearchWindow(TForm10& window) {
    SearchWindowHooks& hooks = window.Hooks;
    hooks.ShowMail = [this](const MessageRowFields& mail, bool inViewer) {
        ShowMailInPreview(mail, false, inViewer, -1, -1);
    };
    hooks.Answer = [this](const MessageRowFields& mail, int mode) {
        OpenAnswerEditor({mail.Id, mail.DateText, mail.From, mail.Subject, mail.ToAddress},
                         static_cast<AnswerMode>(mode), this);
    };
    hooks.AddToContacts = [](const std::string& from) { ShowContactEditorForSender(from); };
    hooks.BlackList = ChangeBlackList;
    hooks.MailsMoved = [this] { FillMessageList(CurrentSettings()->CurrentFolder, "", true); };
}

} // namespace zora
