// The search window's ways into the main window: its "Search" command in the
// Edit menu, and what the results' commands open here.

#include "addressbook/ui/contact_editor.h"
#include "compose/ui/open_windows.h"
#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/ui/named_widgets.h"
#include "core/ui/options_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "store/ui/search_window.h"

#include <QMenu>

namespace zora {

namespace {

// The sender's bare address onto or off the black list, and "SpamList.dat" saved.
void ChangeBlackList(const std::string& from, bool add) {
    const std::string address = TypedEntry(ListSetting::BlackList, ExtractAddress(from));
    if (address.empty()) return;
    const StringList& list = *BlackList.Snapshot();
    const StringList changed =
        add ? WithEntry(ListSetting::BlackList, list, address) : WithoutEntries(list, {address});
    SaveListSetting(ListSetting::BlackList, changed);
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
