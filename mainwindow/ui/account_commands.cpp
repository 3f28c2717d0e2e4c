// The main window's account commands: the accounts dialog and the account
// wizard behind the options password, and the per-account menus.

#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/main_input_box.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/ui/options_dialog.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "transfer/check_run.h"
#include "transfer/ui/account_dialog.h"
#include "transfer/ui/account_menus.h"
#include "transfer/ui/account_wizard.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace zora {

namespace {

// Positions in LanguageTexts of the password box's title and prompt.
constexpr std::size_t kGateCaption = 288, kGateLabel = 271;

// Showing a window that is already open does not bring it forward, hence the raise and the
// activation. A null window is ignored.
void ShowInFront(QWidget* window) {
    if (window == nullptr) return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// Needs Options4, Search2 and CheckRun to exist already, since it adds to the menus and copies
// pointers out of CheckRun.
void TForm1::BuildAccountCommands() {
    Options5 = Named(Options4->addAction(QStringLiteral("Options")), "Options5");
    connect(Options5, &QAction::triggered, this, &TForm1::Options5Click);
    Accounts1 = Named(Options4->addAction(QStringLiteral("Accounts")), "Accounts1");
    Newaccount1 = Named(Options4->addAction(QStringLiteral("New account")), "Newaccount1");
    connect(Accounts1, &QAction::triggered, this, &TForm1::Accounts1Click);
    connect(Newaccount1, &QAction::triggered, this, &TForm1::Newaccount1Click);

    SearchMailsfrom1 =
        Named(Search2->addMenu(QStringLiteral("Search Mails sended from")), "SearchMailsfrom1");
    SearcheMailsrecievedfrom1 =
        Named(Search2->addMenu(QStringLiteral("Search eMails received from")), "SearcheMailsrecievedfrom1");
    // Connected on the menus, not on single entries, so account entries added later need no
    // connection of their own.
    connect(SearcheMailsrecievedfrom1, &QMenu::triggered, this, &TForm1::OnSearchMail);
    connect(SearchMailsfrom1, &QMenu::triggered, this, &TForm1::OnSearchMail2);
    Uploadonimapserver1 =
        Named(new QMenu(QStringLiteral("Upload on imap-server"), this), "Uploadonimapserver1");

    // A reference, so the assignments fill the shared MainAccountMenus itself. It gets pointers
    // only; the menus keep their owners.
    AccountMenus& menus = MainAccountMenus;
    menus.Account1 = CheckRun->Account1;
    menus.Accountwithheader1 = CheckRun->Accountwithheader1;
    menus.SearchMailsfrom1 = SearchMailsfrom1;
    menus.SearcheMailsrecievedfrom1 = SearcheMailsrecievedfrom1;
    menus.CheckMail1 = CheckRun->CheckMail1;
    menus.PopupMenu5 = CheckRun->PopupMenu5;
    menus.Uploadonimapserver1 = Uploadonimapserver1;
    menus.Checkall1Click = [] { CheckButtonClick(); };
    // Captures the window, so this must not be called once the window is gone.
    menus.Uploadonimapserver1Click = [this](QAction* item) { Uploadonimapserver1Click(item); };
}

// Passes at once when no options password is enabled; otherwise the box must be confirmed and the
// typed text must match exactly, case included.
bool TForm1::PasswordGatePassed() {
    const auto settings = CurrentSettings();
    if (!settings->OptionsPasswordEnabled) return true;
    // Used only when the shared Form30 does not exist, so the gate still asks instead of letting
    // the user through.
    TForm30 local(this);
    TForm30& box = Form30 != nullptr ? *Form30 : local;
    box.setWindowTitle(QString::fromStdString(LanguageTexts[kGateCaption]));
    box.TntLabel1->setText(QString::fromStdString(LanguageTexts[kGateLabel]));
    box.TntEdit1->clear();
    box.TntEdit1->setEchoMode(QLineEdit::Password);
    // Starts as cancelled: closing the box in a way that leaves this flag alone fails the gate.
    box.InputCancelled = true;
    Modal().Exec(box);
    // Taken before the field is cleared below.
    const std::string typed = box.TntEdit1->text().toStdString();
    // The box is shared: the password goes from it and its field shows text again.
    box.TntEdit1->clear();
    box.TntEdit1->setEchoMode(QLineEdit::Normal);
    return !box.InputCancelled && typed == settings->OptionsPassword;
}

void TForm1::Options5Click() {
    // Form2 is tested here because ShowDefaultUsers is called on it before ShowInFront makes its
    // own null test.
    if (!PasswordGatePassed() || Form2 == nullptr) return;
    Form2->ShowDefaultUsers();
    ShowInFront(Form2);
}

void TForm1::Accounts1Click() {
    if (!PasswordGatePassed() || Form28 == nullptr) return;
    Form28->PrepareToShow();
    ShowInFront(Form28);
}

void TForm1::Newaccount1Click() {
    // Nothing is called on Form29 first, so the null test in ShowInFront is enough.
    if (PasswordGatePassed()) ShowInFront(Form29);
}

} // namespace zora
