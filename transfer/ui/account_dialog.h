#pragma once
// The accounts dialog (TForm28, "Accounts"): the account list on the left,
// the account's pages on the right, the server presets and "Save Settings"
// below. Shown without being modal and kept while hidden. What the controls
// mean and how they tie together is transfer/account_form.h; this window
// copies its widgets into that form and back.

#include "transfer/account_form.h"

#include <memory>
#include <optional>
#include <string>

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace zora {

class PasswordPrompt;
class RadioGroup;
struct ImapComponents;

class TForm28 : public QDialog {
    Q_OBJECT
public:
    explicit TForm28(QWidget* parent = nullptr);
    ~TForm28() override;

    QListWidget* ListBox1; // "[New Account]", then the accounts
    QMenu* PopupMenu1;
    QAction* NewAccount1;
    QAction* CopyAccount1;
    QAction* DeleteAccount1;
    QTabWidget* PageControl2;
    QWidget *TabSheet8, *TntTabSheet2, *TabSheet10, *TntTabSheet1, *TabSheet11, *TabSheet12;
    QComboBox* ComboBox15; // "Default settings:"
    QPushButton* BitBtn1;  // "Save Settings"

    // "Name"
    QLineEdit *Edit5, *Edit1, *Edit2, *TntEdit1, *TntEdit2, *Edit15;
    QCheckBox *CheckBox12, *TntCheckBox2, *CheckBox15, *CheckBox5, *CheckBox23, *CheckBox7, *TntCheckBox1;
    // "Login"
    QLineEdit *Edit3, *Edit4, *Edit12, *Edit13;
    QCheckBox *CheckBox24, *CheckBox1, *CheckBox2, *TntCheckBox3;
    // "Server"
    RadioGroup* RadioGroup2;
    QLineEdit *Edit6, *Edit20, *Edit8, *Edit7, *Edit14, *Edit9;
    QComboBox *ComboBox8, *ComboBox1;
    // "Synchronize"
    QListWidget* ListBox2;
    QMenu* PopupMenu2;
    QAction* Delete1;
    QPushButton* TntButton1; // "Refresh"
    QPushButton* TntButton2; // "Create folder"
    // "Folders"
    QComboBox *ComboBox14, *ComboBox3, *ComboBox11, *ComboBox12, *ComboBox10, *ComboBox13, *ComboBox2;
    QPushButton* Button10; // "Create Folders automaticly"
    // "Signatur"
    QPlainTextEdit* Memo1;

    // The list index of the account shown for editing; -1 for a new one.
    int AccountDialogIndex = -1;

    // The controls as values, and back.
    AccountForm FormValues() const;
    void ShowFormValues(const AccountForm& form);

    // The account list's entries: "[" + "New Account" + "]", then the names.
    void ShowAccountNames(const QStringList& names);
    // The named account in the controls; nothing changes without one.
    void ShowAccount(const std::string& name);
    // The record the controls make; why they make none.
    std::optional<std::string> ReadAccountForm(TMailAccount& account) const;
    // The preset names of "ServerSettings.dat" in the preset box.
    void LoadServerPresetNames();
    void ApplyServerPreset(const std::string& name);
    // Before the main window shows the dialog: the enabled states, the folder
    // boxes' lists, the defaults of empty folder boxes.
    void PrepareToShow();

    void ListBox1Click();
    void BitBtn1Click();
    void NewAccount1Click();
    void CopyAccount1Click();
    void DeleteAccount1Click();
    void RadioGroup2Click();
    void ComboBox8Click();
    void ComboBox1Click();
    void ComboBox14Change();
    void ComboBox15Change();
    void Button10Click();
    void Delete1Click();

    // The "Synchronize" page's own IMAP client, connected and logged in to
    // the server the controls name, with the password typed on the "Login"
    // page (asked for only when it is empty). False, after "Could not
    // connect" and with the account's cached password forgotten, when that
    // fails.
    bool ConnectDialogImap();
    // "Refresh": the server's mailboxes into the list.
    void TntButton1Click();
    // "Create folder": a mailbox of the name asked for, on the server and
    // below the incoming folder.
    void TntButton2Click();
    // The prompt ConnectDialogImap asks with; Form6 unless set.
    PasswordPrompt* Prompt = nullptr;
    // The enabled states that follow the check boxes.
    void ApplyEnables();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNamePage();
    void BuildLoginPage();
    void BuildServerPage();
    void BuildSynchronizePage();
    void BuildFoldersPage();
    void BuildSignaturePage();
    // The name of the account shown for editing, when there is one.
    std::optional<std::string> EditedName() const;
    // The selected account's name, not the "[New Account]" entry.
    std::optional<std::string> SelectedName() const;
    // Applies the form and the protocol's visible controls.
    void ShowProtocolControls();

    QLabel *label6_, *label20_, *label7_, *label12_, *label13_, *label4_, *label14_, *label3_;
    QList<QWidget*> incomingServer_, smtpServer_;
    bool filling_ = false; // the controls are being set, not changed by the user
    // Lists the connected client's mailboxes into ListBox2 and logs out.
    void ShowMailboxesAndLogOut();
    std::unique_ptr<ImapComponents> imap_;
};

extern TForm28* Form28;

} // namespace zora
