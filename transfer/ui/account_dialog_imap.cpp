// The accounts dialog's "Synchronize" page: the mailboxes of the IMAP
// server the controls name, listed and created with the dialog's own client.

#include "core/language_texts.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/ui/main_input_box.h"
#include "core/ui/modal_windows.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "transfer/account_passwords.h"
#include "transfer/imap_setup.h"
#include "transfer/incoming_proxy.h"
#include "transfer/ui/account_dialog.h"
#include "transfer/ui/password_prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace zora {

namespace {

constexpr std::size_t kNewFolderText = 288;

// The wait cursor while the window waits for the server.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each object must push once and pop once. Copying is
    // deleted because a copy would pop without having pushed. The destructor also pops when the
    // server call throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A mailbox name as a folder path below the incoming folder: the server's
// hierarchy delimiter becomes "\", and the path ends in one.
std::string MailboxFolderPath(const std::string& name, char delimiter) {
    std::string path = name;
    // A delimiter of '\0' stands for a server without a hierarchy, and the name is then kept
    // whole.
    if (delimiter != '\0')
        for (char& c : path)
            if (c == delimiter) c = '\\';
    // With '/' as delimiter, "Work/2024" becomes "Work\2024\", while "Work/" becomes "Work\" and
    // gets no second backslash. The empty test comes first because back() must not be called on an
    // empty name.
    if (path.empty() || name.back() != delimiter) path += '\\';
    return path;
}

} // namespace

// On true, imap_ holds an authenticated client that the caller must use and release. On false it
// is null and the user has already seen the message, so callers just return.
bool TForm28::ConnectDialogImap() {
    imap_.reset(); // a connection left open goes without a word
    imap_ = std::make_unique<ImapComponents>();
    // The values come from the controls rather than the saved account, so unsaved edits are what
    // gets tried.
    const AccountForm form = FormValues();
    TMailAccount server;
    server.Name = form.Edit5;
    server.Login = form.Edit3;
    server.AuthPop = form.CheckBox24;
    server.IncomingHost = form.Edit6;
    server.IncomingSslMode = form.ComboBox8;
    std::string password = form.Edit4;
    if (password.empty()) {
        PasswordPrompt* prompt = Prompt != nullptr ? Prompt : Form6;
        if (prompt != nullptr) password = AskAccountPassword(server.Name, *prompt);
    }
    std::string failure;
    try {
        // Parsed inside the try block so that an unusable port ends in the same message and
        // cleanup as a failed connection.
        const std::optional<int> port = ParseInt(form.Edit8);
        if (!port) throw EIdException("\"" + form.Edit8 + "\" is no port.");
        server.IncomingPort = *port;
        const TIdSocksInfo proxy = CurrentSettings()->UseProxy ? ReadIncomingProxy() : TIdSocksInfo{};
        SetupImapClient(server, password, proxy, *imap_);
        const WaitCursor wait;
        imap_->Client.Connect();
        // Connect can return without an authenticated session. The code then falls through with
        // failure empty, and the message has no second paragraph.
        if (imap_->Client.Connected() && imap_->Client.ConnectionState() == csAuthenticated) return true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    imap_.reset();
    ForgetAccountPassword(server.Name);
    ShowMessage(QStringLiteral("Could not connect") +
                (failure.empty() ? QString() : QStringLiteral("\n\n") + QString::fromStdString(failure)));
    return false;
}

// Needs a connected imap_ and always leaves it null. If Disconnect throws after the listing, the
// mailboxes already read are still shown; if the listing itself throws, the old entries are
// replaced by whatever was read until then.
void TForm28::ShowMailboxesAndLogOut() {
    StringList mailboxes;
    try {
        const WaitCursor wait;
        imap_->Client.ListMailBoxes(mailboxes);
        imap_->Client.Disconnect();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
    }
    imap_.reset();
    ListBox2->clear();
    for (const std::string& mailbox : mailboxes)
        ListBox2->addItem(QString::fromStdString(mailbox));
}

void TForm28::TntButton1Click() {
    if (ConnectDialogImap()) ShowMailboxesAndLogOut();
}

void TForm28::TntButton2Click() {
    if (!ConnectDialogImap()) return;
    StringList mailboxes;
    try {
        imap_->Client.ListMailBoxes(mailboxes); // the server's hierarchy delimiter
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
        imap_.reset();
        return;
    }
    TForm30 local(this);
    TForm30& box = Form30 != nullptr ? *Form30 : local;
    box.setWindowTitle(QString::fromStdString(LanguageTexts[kNewFolderText]));
    box.TntLabel1->setText(QString::fromStdString(LanguageTexts[kNewFolderText] + ":"));
    box.TntEdit1->clear();
    // Set before the box opens, so closing it without confirming counts as cancelled.
    box.InputCancelled = true;
    Modal().Exec(box);
    const std::string name = box.TntEdit1->text().toStdString();
    box.TntEdit1->clear();
    try {
        bool created = false;
        if (!box.InputCancelled) {
            const WaitCursor wait;
            created = imap_->Client.CreateMailBox(name);
        }
        if (created) {
            std::string incoming = ComboBox3->currentText().toStdString();
            // "Mail" becomes "Mail\", so the new folder lands below it. An empty or one-character
            // text is left as it is.
            if (incoming.size() > 1 && incoming.back() != '\\') incoming += '\\';
            ComboBox3->setEditText(QString::fromStdString(incoming));
            // Incoming "Mail\" and mailbox "Work/2024" with delimiter '/' give "Mail\Work\2024\".
            // The settings are added only if that path has none yet.
            const std::string folder = incoming + MailboxFolderPath(name, imap_->Client.MailBoxSeparator);
            if (FindFolderSettings(folder) < 0) AddFolderSettings(folder);
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
    }
    // Reached after a cancel or a failed creation too, since the connection still has to be
    // closed.
    if (imap_) ShowMailboxesAndLogOut();
    try {
        RebuildFolderTree();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zora
