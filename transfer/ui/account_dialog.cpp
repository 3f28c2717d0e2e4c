/*
 * Builds the account dialog and moves account data between its widgets, the account list and the
 * stored accounts. Most actions follow one path: FormValues reads the widgets into an AccountForm,
 * a function outside the dialog changes it, and ShowFormValues writes it back. AccountDialogIndex
 * holds the list row being edited, or -1 for a new account, and decides what a save replaces.
 * While filling_ is set, handlers that also react to changes made by code do nothing, which keeps
 * a refill from starting further refills.
 */
#include "transfer/ui/account_dialog.h"

#include "core/language_texts.h"
#include "core/ui/modal_windows.h"
#include "core/ui/radio_group.h"
#include "store/folder_tree.h"
#include "store/ui/folder_list.h"
#include "transfer/account_editing.h"
#include "transfer/account_list.h"
#include "transfer/imap_setup.h"
#include "transfer/server_presets.h"
#include "transfer/ui/account_list_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zora {

TForm28* Form28 = nullptr;

namespace {

constexpr std::size_t kNewAccountText = 192;
constexpr std::size_t kDeleteAccountQuestion = 642;

// The brackets set the entry for a new account apart from the account names below it.
QString NewAccountEntry() {
    return QStringLiteral("[") + QString::fromStdString(LanguageTexts[kNewAccountText]) + QStringLiteral("]");
}

void ShowFailure(const std::exception& e) {
    ShowErrorMessage(QString::fromLocal8Bit(e.what()));
}

} // namespace

// The pages are built before the signals are connected, because many of the connected widgets are
// created by the Build functions. At the end the form gets the values of a new account.
TForm28::TForm28(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QStringLiteral("Accounts"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox1->setFixedWidth(170);
    PopupMenu1 = new QMenu(ListBox1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    NewAccount1 = PopupMenu1->addAction(QStringLiteral("New Account"));
    NewAccount1->setObjectName(QStringLiteral("NewAccount1"));
    CopyAccount1 = PopupMenu1->addAction(QStringLiteral("Copy Account"));
    CopyAccount1->setObjectName(QStringLiteral("CopyAccount1"));
    DeleteAccount1 = PopupMenu1->addAction(QStringLiteral("Delete Account"));
    DeleteAccount1->setObjectName(QStringLiteral("DeleteAccount1"));

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    BuildNamePage();
    BuildLoginPage();
    BuildServerPage();
    BuildSynchronizePage();
    BuildFoldersPage();
    BuildSignaturePage();

    auto* presetLabel = new QLabel(QStringLiteral("Default settings:"), this);
    presetLabel->setObjectName(QStringLiteral("Label67"));
    ComboBox15 = new QComboBox(this);
    ComboBox15->setObjectName(QStringLiteral("ComboBox15"));
    ComboBox15->setMinimumWidth(220);
    BitBtn1 = new QPushButton(QStringLiteral("Save Settings"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Keeps Enter in an input field from pressing this button and saving a half-filled form.
    BitBtn1->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(presetLabel);
    bottom->addWidget(ComboBox15);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    auto* right = new QVBoxLayout;
    right->addWidget(PageControl2, 1);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addLayout(right, 1);

    connect(ListBox1, &QListWidget::itemClicked, this, &TForm28::ListBox1Click);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at)); });
    connect(NewAccount1, &QAction::triggered, this, &TForm28::NewAccount1Click);
    connect(CopyAccount1, &QAction::triggered, this, &TForm28::CopyAccount1Click);
    connect(DeleteAccount1, &QAction::triggered, this, &TForm28::DeleteAccount1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm28::BitBtn1Click);
    connect(RadioGroup2, &RadioGroup::Clicked, this, &TForm28::RadioGroup2Click);
    // activated comes only from the user's choice, not from setCurrentIndex, so filling the form
    // does not replace a stored port by the default one. The same holds for ComboBox1 and, with
    // textActivated, for the presets.
    connect(ComboBox8, &QComboBox::activated, this, &TForm28::ComboBox8Click);
    connect(ComboBox1, &QComboBox::activated, this, &TForm28::ComboBox1Click);
    // editTextChanged also fires when code sets the text, so this handler needs the filling_ test.
    connect(ComboBox14, &QComboBox::editTextChanged, this, &TForm28::ComboBox14Change);
    connect(ComboBox15, &QComboBox::textActivated, this, &TForm28::ComboBox15Change);
    connect(Button10, &QPushButton::clicked, this, &TForm28::Button10Click);
    connect(Delete1, &QAction::triggered, this, &TForm28::Delete1Click);
    connect(ListBox2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(ListBox2->viewport()->mapToGlobal(at)); });
    // toggled fires for changes made by code too; during a fill the enables would be worked out
    // from a half-written form.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox5, CheckBox7, CheckBox12})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!filling_) ApplyEnables();
        });

    // Delete acts in both lists; Escape closes the dialog except from the
    // mailbox list, the protocol group and the mailbox buttons.
    ListBox1->installEventFilter(this);
    ListBox2->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioGroup2, TntButton1, TntButton2})
        w->installEventFilter(this);
    // The focused radio button receives the key before the group does, so each button is filtered
    // as well.
    for (QRadioButton* button : RadioGroup2->findChildren<QRadioButton*>())
        button->installEventFilter(this);

    connect(TntButton1, &QPushButton::clicked, this, &TForm28::TntButton1Click);
    connect(TntButton2, &QPushButton::clicked, this, &TForm28::TntButton2Click);

    AccountForm form;
    ResetToNewAccount(form);
    ShowFormValues(form);
    resize(760, 600);
}

TForm28::~TForm28() = default;

// Returning true swallows the key. Delete is handled here for the two lists. Escape is swallowed
// for each filtered widget but ListBox1, from where it goes on to QDialog and closes the dialog.
// Other keys return false and reach their widget as usual.
bool TForm28::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete && watched == ListBox1) {
        DeleteAccount1Click();
        return true;
    }
    if (key == Qt::Key_Delete && watched == ListBox2) {
        Delete1Click();
        return true;
    }
    return key == Qt::Key_Escape && watched != ListBox1;
}

// Row 0 is the entry for a new account, so accounts start at row 1: with the names A and B, B is
// in row 2. Code that turns a row into an account must leave row 0 out.
void TForm28::ShowAccountNames(const QStringList& names) {
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    ListBox1->addItem(NewAccountEntry());
    ListBox1->addItems(names);
}

// Gives the name as the list shows it, not as typed in the form, so a renamed account is still
// found under its old name. No value means that the form holds a new account.
std::optional<std::string> TForm28::EditedName() const {
    if (AccountDialogIndex < 0 || AccountDialogIndex >= ListBox1->count()) return std::nullopt;
    return ListBox1->item(AccountDialogIndex)->text().toStdString();
}

std::optional<std::string> TForm28::SelectedName() const {
    const QListWidgetItem* item = ListBox1->currentItem();
    // Qt can keep a current item that is no longer selected, so both are tested; row 0 is not an
    // account.
    if (item == nullptr || !item->isSelected() || ListBox1->row(item) < 1) return std::nullopt;
    return item->text().toStdString();
}

// Starts from the present form values, so that whatever ShowAccountInForm does not set stays as it
// is.
void TForm28::ShowAccount(const std::string& name) {
    TMailAccount account;
    GetAccountByName(name, account);
    // An unknown name is recognised by NoAccountName in the result; the form is then left
    // untouched.
    if (account.Name == NoAccountName) return;
    AccountForm form = FormValues();
    ShowAccountInForm(account, form);
    ShowFormValues(form);
}

std::optional<std::string> TForm28::ReadAccountForm(TMailAccount& account) const {
    // The qualifier is needed: the member of the same name hides the free function.
    return zora::ReadAccountForm(FormValues(), account);
}

void TForm28::ListBox1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0) return;
    if (row == 0) {
        NewAccount1Click();
        return;
    }
    try {
        ShowAccount(ListBox1->item(row)->text().toStdString());
    } catch (const std::exception& e) {
        ShowFailure(e);
        return;
    }
    // Set only after the account was shown without an exception; after a failure the form and the
    // index still belong to the account edited before.
    AccountDialogIndex = row;
    ApplyEnables();
}

// Index -1 makes the next save add an account. The save, copy and delete handlers end here too,
// before AccountListChanged, because a row number kept from the old list could point at another
// account.
void TForm28::NewAccount1Click() {
    AccountDialogIndex = -1;
    AccountForm form = FormValues();
    ResetToNewAccount(form);
    ShowFormValues(form);
    ListBox1->clearSelection();
    // clearSelection alone would leave the item current.
    ListBox1->setCurrentItem(nullptr);
    ComboBox15->setCurrentIndex(-1); // a fresh form comes from no preset
}

// Saves the form as a new account or over the one being edited. An empty Edit5 ends it silently.
// An unreadable form, a refusal or an exception returns early with the form and AccountDialogIndex
// kept, so that the user can correct the input and save again.
void TForm28::BitBtn1Click() {
    AccountForm form = FormValues();
    if (form.Edit5.empty()) return;
    // The cleaned folder names are shown first, so the user sees the values that are checked and
    // saved.
    NormaliseAccountFolders(form);
    ShowFormValues(form);
    TMailAccount account;
    if (const auto error = zora::ReadAccountForm(form, account)) {
        ShowMessage(QString::fromStdString(*error));
        return;
    }
    try {
        CreateAccountFolders(form);
        // EditedName has to be read before NewAccount1Click resets the index.
        if (const std::string refusal = SaveDialogAccount(account, EditedName()); !refusal.empty()) {
            ShowMessage(QString::fromStdString(refusal));
            return;
        }
    } catch (const std::exception& e) {
        ShowFailure(e);
        return;
    }
    NewAccount1Click();
    AccountListChanged();
}

// Copies the stored account, not unsaved changes in the form. After a failure the message is
// shown, and the form is still reset and the list change still announced.
void TForm28::CopyAccount1Click() {
    const std::optional<std::string> name = SelectedName();
    if (!name) return;
    try {
        CopyAccount(*name);
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    NewAccount1Click();
    AccountListChanged();
}

// Reached from the menu and from the Delete key. Without a selected account or a yes to the
// question nothing changes; after a failed deletion the form is reset all the same.
void TForm28::DeleteAccount1Click() {
    const std::optional<std::string> name = SelectedName();
    if (!name) return;
    const QString question = QString::fromStdString(LanguageTexts[kDeleteAccountQuestion] + *name);
    if (!Modal().Question(this, QString::fromStdString(QuestionCaption), question)) return;
    try {
        DeleteAccountBlock(*name);
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    NewAccount1Click();
    AccountListChanged();
}

// The values read here already hold the newly chosen protocol; SwitchProtocol adapts the other
// fields to it.
void TForm28::RadioGroup2Click() {
    if (filling_) return;
    AccountForm form = FormValues();
    SwitchProtocol(form);
    ShowFormValues(form);
}

// WebDAV shows Edit20 in place of the incoming and SMTP server fields, and only IMAP shows the
// page TntTabSheet1. Any other protocol has the server fields without that page. Widgets are
// hidden, not removed, so they keep their values.
void TForm28::ShowProtocolControls() {
    const int protocol = RadioGroup2->ItemIndex();
    const bool webDav = protocol == ProtocolWebDav;
    PageControl2->setTabVisible(PageControl2->indexOf(TntTabSheet1), protocol == ProtocolImap);
    label20_->setVisible(webDav);
    Edit20->setVisible(webDav);
    for (QWidget* w : incomingServer_)
        w->setVisible(!webDav);
    for (QWidget* w : smtpServer_)
        w->setVisible(!webDav);
    for (QWidget* w : std::initializer_list<QWidget*>{label13_, Edit12, label14_, Edit13})
        w->setVisible(!webDav);
}

// Replaces the port, even one typed by hand, by the default for the protocol and the chosen
// security mode.
void TForm28::ComboBox8Click() {
    Edit8->setText(
        QString::fromStdString(IncomingPortFor(RadioGroup2->ItemIndex(), ComboBox8->currentIndex())));
}

void TForm28::ComboBox1Click() {
    Edit14->setText(QString::fromStdString(SmtpPortFor(ComboBox1->currentIndex())));
}

// Derives the six folder boxes from the new root folder. Only these are written back: refilling
// the whole form would also set ComboBox14, in which the user may be typing.
void TForm28::ComboBox14Change() {
    if (filling_) return;
    AccountForm form = FormValues();
    ApplyRootFolder(form);
    // The old value is restored instead of false, so that a surrounding fill keeps its guard.
    const bool wasFilling = filling_;
    filling_ = true;
    const std::pair<QComboBox*, const std::string*> boxes[] = {
        {ComboBox3, &form.ComboBox3},   {ComboBox11, &form.ComboBox11}, {ComboBox12, &form.ComboBox12},
        {ComboBox10, &form.ComboBox10}, {ComboBox13, &form.ComboBox13}, {ComboBox2, &form.ComboBox2}};
    for (const auto& [box, text] : boxes)
        box->setEditText(QString::fromStdString(*text));
    filling_ = wasFilling;
}

void TForm28::LoadServerPresetNames() {
    const std::vector<std::string> lines = ReadServerPresetFile();
    // Without preset lines the present entries stay.
    if (lines.empty()) return;
    ComboBox15->clear();
    for (const std::string& name : ServerPresetNames(lines))
        ComboBox15->addItem(QString::fromStdString(name));
    // Qt selects the first entry added to an empty box, which would look like a preset in use.
    ComboBox15->setCurrentIndex(-1);
}

// Works on the present form, and shows the result before the messages, so that the user reads them
// with the new values in view.
void TForm28::ApplyServerPreset(const std::string& name) {
    AccountForm form = FormValues();
    const std::vector<std::string> messages = zora::ApplyServerPreset(ReadServerPresetFile(), name, form);
    ShowFormValues(form);
    for (const std::string& message : messages)
        ShowMessage(QString::fromStdString(message));
}

void TForm28::ComboBox15Change() {
    ApplyServerPreset(ComboBox15->currentText().toStdString());
}

// Creates the folders without saving the account. The tree is rebuilt only when the creation did
// not throw.
void TForm28::Button10Click() {
    AccountForm form = FormValues();
    NormaliseAccountFolders(form);
    ShowFormValues(form);
    try {
        CreateAccountFolders(form);
        RebuildFolderTree();
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
}

void TForm28::Delete1Click() {
    // selectedItems returns a list of its own, and deleting an item takes it out of the widget, so
    // the loop is not disturbed.
    qDeleteAll(ListBox2->selectedItems());
}

// EnablesOf decides from the form values alone; each label follows the field it belongs to.
void TForm28::ApplyEnables() {
    const AccountFormEnables e = EnablesOf(FormValues());
    Edit4->setEnabled(e.Edit4);
    label4_->setEnabled(e.Edit4);
    Edit12->setEnabled(e.Edit12);
    label13_->setEnabled(e.Edit12);
    Edit13->setEnabled(e.Edit13);
    label14_->setEnabled(e.Edit13);
    CheckBox5->setEnabled(e.CheckBox5);
    CheckBox23->setEnabled(e.CheckBox23);
    CheckBox7->setEnabled(e.CheckBox7);
    Edit15->setEnabled(e.Edit15);
    TntCheckBox2->setEnabled(e.TntCheckBox2);
    TntEdit2->setEnabled(e.TntEdit2);
    CheckBox24->setEnabled(e.CheckBox24);
    CheckBox2->setEnabled(e.CheckBox2);
    CheckBox15->setEnabled(e.CheckBox15);
}

// Refills the folder boxes with the present folders while keeping their texts, then gives empty
// ones a default.
void TForm28::PrepareToShow() {
    ApplyEnables();
    const QStringList folders = FillFolderList();
    const bool wasFilling = filling_;
    // Without this, clearing ComboBox14 would run its change handler with an empty root and
    // rewrite the other boxes.
    filling_ = true;
    for (QComboBox* box :
         {ComboBox14, ComboBox3, ComboBox11, ComboBox12, ComboBox10, ComboBox13, ComboBox2}) {
        // Read before clear, which empties the edit text too. A folder missing from the new list
        // stays as typed text.
        const QString text = box->currentText();
        box->clear();
        box->addItems(folders);
        box->setEditText(text);
    }
    const std::pair<QComboBox*, QString> defaults[] = {
        {ComboBox3, QString::fromStdString(LanguageTexts[kIncomingFolderText])},
        {ComboBox11, QString::fromStdString(LanguageTexts[kOutgoingFolderText])},
        {ComboBox12, QString::fromStdString(LanguageTexts[kDeletedFolderText])},
        {ComboBox10, QString::fromStdString(LanguageTexts[kToSendFolderText])},
        {ComboBox13, QString::fromStdString(LanguageTexts[kTempFolderText])},
        {ComboBox2, QString::fromLatin1(kSpamFolderName)}};
    // Only empty boxes get a default, so an account's own folders stay. ComboBox14 has no default
    // and may remain empty.
    for (const auto& [box, text] : defaults)
        if (box->currentText().isEmpty()) box->setEditText(text);
    filling_ = wasFilling;
}

} // namespace zora
