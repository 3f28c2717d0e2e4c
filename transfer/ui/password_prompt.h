#pragma once
// The password prompt of a mail check: the account's password typed for a
// worker that has none, shown by the main window's poll.

#include "transfer/account_passwords.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zora {

class TForm6 : public QDialog, public PasswordPrompt {
public:
    explicit TForm6(QWidget* parent = nullptr);

    QLabel* Label1;       // names the account
    QLineEdit* Edit1;     // the password, not echoed
    QCheckBox* CheckBox1; // "Save the password for this session."
    QPushButton* Button1; // OK

    bool IsShowing() const override { return isVisible(); }
    // Modal through the modal-window door; a cancelled prompt gives an empty
    // password. The edit is empty before and after.
    PasswordAnswer Ask(const std::string& accountName) override;
};

extern TForm6* Form6;

} // namespace zora
