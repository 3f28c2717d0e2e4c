#pragma once
// The login window and the choice of the profile at start-up.

#include "core/string_list.h"

#include <optional>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zora {

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    // The users of the program folder, as the list shows them.
    TLoginForm(std::string programFolder, StringList users, QWidget* parent = nullptr);

    QListWidget* ListBox1;
    QLabel* Label1;       // "Password:"
    QLineEdit* Edit1;     // the password, masked
    QPushButton* BitBtn1; // "Login"
    QPushButton* BitBtn2; // "Create new User"
    QPushButton* BitBtn3; // "Delete User"

    // True until the window is closed by "Login".
    bool LoginCancelled = true;

    const StringList& Users() const { return users_; }
    std::optional<std::string> SelectedName() const;
    void SelectName(std::size_t index);

    // Showing and every click on the list: the password field is shown, and
    // takes the focus, only for a selected profile with a password.
    void ShowPasswordFieldForSelection();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList(const std::optional<std::string>& select);

    std::string programFolder_;
    StringList users_;
};

// Chooses the profile: loads the user list of ProgramFolder, logs in without
// the window on the first start when that applies, else shows the login
// window until a user is chosen. Sets UserFolder to the program folder and
// TypedPassword, writes the user list and returns the name. A closed window
// puts ExitMarker into LoginPassword and returns an empty name without
// writing the list.
std::string LoginUser();

} // namespace zora
