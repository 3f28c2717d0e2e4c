/*
 * Chooses the profile to log in with and leaves the outcome in globals. LoginUser loads the user
 * list and moves it into a TLoginForm, then either selects a row by the automatic choice or shows
 * the form again and again until a row is selected. Row n of ListBox1 stands for users_[n], so
 * code that changes users_ must call FillList afterwards. The typed login password is handed on in
 * TypedPassword, while deleting a user compares a password within this code.
 */
#include "core/ui/login_form.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/password_verifier.h"
#include "core/ui/input_box.h"
#include "core/ui/main_input_box.h"
#include "core/ui/modal_windows.h"
#include "core/ui/splash_window.h"
#include "core/user_profiles.h"

#include <filesystem>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

namespace {

QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so a focused one would take the Return key. With
    // this off, Return in the password field goes to BitBtn1, the one button made default.
    button->setAutoDefault(false);
    return button;
}

// The typed password of the input box against the profile's verifier.
bool AskPasswordAndCheck(const std::string& verifier) {
    // The shared box is used once it exists; before that the local one takes its place. The
    // reference binds to either without a copy.
    TForm30 local;
    TForm30& box = Form30 != nullptr ? *Form30 : local;
    box.setWindowTitle(QStringLiteral("Password"));
    box.TntLabel1->setText(QStringLiteral("Password:"));
    box.TntEdit1->setEchoMode(QLineEdit::Password);
    box.TntEdit1->clear();
    // Set before the box opens, so that closing it by any way other than OK counts as cancelled.
    box.InputCancelled = true;
    Modal().Exec(box);
    const std::string typed = box.TntEdit1->text().toStdString();
    // The box may be the shared one, so the password is wiped and the masking undone before
    // another caller shows it. The text has to be copied out first.
    box.TntEdit1->clear();
    box.TntEdit1->setEchoMode(QLineEdit::Normal);
    return !box.InputCancelled && CheckPasswordVerifier(verifier, typed);
}

const QString kCreateUserFirst =
    QStringLiteral("Please create a user first, by pressing Create new User. After this press Login to enter "
                   "Zora-Mail");

// The splash stays above every other window: it goes while the user is asked.
void HideSplash() {
    if (Form3 != nullptr) Form3->hide();
}

} // namespace

TLoginForm::TLoginForm(std::string programFolder, StringList users, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), users_(std::move(users)) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Login"));
    resize(320, 380);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Label1 = new QLabel(QStringLiteral("Password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    BitBtn1 = Button(QStringLiteral("Login"), "BitBtn1", this);
    BitBtn1->setDefault(true);
    BitBtn2 = Button(QStringLiteral("Create new User"), "BitBtn2", this);
    BitBtn3 = Button(QStringLiteral("Delete User"), "BitBtn3", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);

    // Leaves no row selected. SelectedName is therefore empty until SelectName or the user picks
    // one, which is what lets the loop in LoginUser start.
    FillList(std::nullopt);
    Label1->hide();
    Edit1->hide();
    // Both signals are needed: currentRowChanged also follows the keyboard, and itemClicked covers
    // a click on a row that is already current.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ShowPasswordFieldForSelection(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ShowPasswordFieldForSelection(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

// Rebuilds the list in the order of users_ and selects the given name, or nothing when it is
// absent or unknown. Signals are blocked, so the password field does not follow by itself and
// callers must run ShowPasswordFieldForSelection.
void TLoginForm::FillList(const std::optional<std::string>& select) {
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (const std::string& name : users_)
        ListBox1->addItem(QString::fromStdString(name));
    if (select) {
        const long at = users_.IndexOf(*select);
        if (at >= 0) ListBox1->setCurrentRow(static_cast<int>(at));
    }
}

std::optional<std::string> TLoginForm::SelectedName() const {
    const int row = ListBox1->currentRow();
    // A row can be current without being selected, so the row number alone does not count as a
    // choice.
    if (row < 0 || static_cast<std::size_t>(row) >= users_.Count() || !ListBox1->currentItem()->isSelected())
        return std::nullopt;
    return users_[static_cast<std::size_t>(row)];
}

// The index must be below Users().Count(). The second call is needed when the row was already
// current, because currentRowChanged is then not emitted.
void TLoginForm::SelectName(std::size_t index) {
    ListBox1->setCurrentRow(static_cast<int>(index));
    ShowPasswordFieldForSelection();
}

void TLoginForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowPasswordFieldForSelection();
}

void TLoginForm::ShowPasswordFieldForSelection() {
    Label1->hide();
    Edit1->hide();
    const auto name = SelectedName();
    // Both widgets are already hidden here, so leaving early means no password is asked for.
    if (!name || !ProfileHasPassword(ProfileFolder(programFolder_, *name))) return;
    Label1->show();
    Edit1->show();
    Edit1->setFocus();
}

void TLoginForm::BitBtn1Click() {
    // close() ends the modal loop with the Rejected result, so this flag, not the result of Exec,
    // tells a login from a closed window. Pressing Login with nothing selected also closes the
    // form; LoginUser notices that and shows it again.
    LoginCancelled = false;
    close();
}

void TLoginForm::BitBtn2Click() {
    QString typed;
    InputQueryBox(QStringLiteral("Username"), QStringLiteral("Username:"), QString(), typed);
    const std::string name = typed.toStdString();
    // Names stay unique because the duplicate test comes first; deletion relies on this when it
    // looks the name up by IndexOf. A name enters users_ only after its folder has been created.
    if (users_.IndexOf(name) >= 0) {
        ShowMessage(QStringLiteral("User already exist"));
    } else if (CreateUserFolder(programFolder_, name)) {
        users_.Add(name);
        FillList(name);
        ShowPasswordFieldForSelection();
        ShowMessage(QStringLiteral("To set a password for this account, please go to Options->Security."));
    } else {
        ShowMessage(QStringLiteral("Please don't use special characters."));
    }
}

void TLoginForm::BitBtn3Click() {
    const auto name = SelectedName();
    // The name is a copy, so it stays valid while users_ changes. Nothing is removed until both
    // the question and the password check have passed.
    if (!name || !Modal().Question(
                     this, QString::fromStdString(QuestionCaption),
                     QStringLiteral("Do you really want to delete the user (Please remove the user-folder "
                                    "manually)?")))
        return;
    std::optional<std::string> verifier;
    try {
        verifier = ReadPasswordLine(ProfileFolder(programFolder_, *name));
    } catch (const std::exception&) {
        return; // a password that cannot be read cannot be checked
    }
    // A profile with no password line or an empty one is removed without asking. Otherwise a
    // cancelled box or a password that does not match keeps the user.
    if (verifier && !verifier->empty() && !AskPasswordAndCheck(*verifier)) return;
    // Only the entry in users_ goes; the profile's folder stays, as the question says. LoginUser
    // writes the shortened list once a login succeeds.
    users_.Delete(static_cast<std::size_t>(users_.IndexOf(*name)));
    FillList(std::nullopt);
    ShowPasswordFieldForSelection();
}

std::string LoginUser() {
    UserFolder = ProgramFolder;
    const std::string listPath = (std::filesystem::path(ProgramFolder) / kUserListFileName).string();
    StringList users = NewUserList();
    std::error_code ec;
    if (std::filesystem::exists(listPath, ec)) {
        users = LoadUserList(ProgramFolder);
    } else {
        HideSplash();
        ShowMessage(kCreateUserFirst);
    }
    TLoginForm form(ProgramFolder, std::move(users));

    // The result is a row index into form.Users(), or nothing when the window has to be shown. The
    // callback lets the choice depend on whether a profile has a password.
    const auto automatic = AutoLoginChoice(
        FirstStart, form.Users(), ReadAutoLoginFile(ProgramFolder),
        [](const std::string& name) { return ProfileHasPassword(ProfileFolder(ProgramFolder, name)); });
    if (automatic) form.SelectName(*automatic);
    // An automatic choice skips the loop, so the window never appears. Otherwise each round
    // preselects the first user if there is one. If the user deletes every entry and then presses
    // Login, no name is selected, kCreateUserFirst is shown and the window opens again.
    while (!form.SelectedName() && !automatic) {
        if (!form.Users().Empty()) form.SelectName(0);
        // Must be reset in each round: an earlier press of Login left it false, and closing the
        // window would then pass for a login.
        form.LoginCancelled = true;
        HideSplash();
        Modal().Exec(form);
        if (form.LoginCancelled) {
            LoginPassword = ExitMarker;
            return {};
        }
        if (!form.SelectedName())
            ShowMessage(form.Users().Empty()
                            ? kCreateUserFirst
                            : QStringLiteral("Please select a user in the list, then press Login."));
    }
    const std::string name = *form.SelectedName();
    // After an automatic choice the field was never filled, so TypedPassword becomes empty. The
    // copy comes before the clearing, which removes the password from the widget.
    TypedPassword = form.Edit1->text().toStdString();
    form.Edit1->clear();
    try {
        SaveUserList(ProgramFolder, form.Users());
    } catch (const std::exception& e) {
        // The login itself holds; the list is written again at the next login.
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    return name;
}

} // namespace zora
