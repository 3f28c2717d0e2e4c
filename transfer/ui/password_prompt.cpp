/*
 * Asks for an account's password in a dialog that Ask can run again and again, filling in the
 * account's name and returning what was typed.
 */
#include "transfer/ui/password_prompt.h"

#include "core/ui/modal_windows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Password"));
    Label1 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    CheckBox1 = new QCheckBox(QStringLiteral("Save the password for this session."), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button box creates and owns its OK button, so it is only looked up here.
    Button1 = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(CheckBox1);
    layout->addWidget(buttons);
}

PasswordAnswer TForm6::Ask(const std::string& accountName) {
    Label1->setText(QString::fromStdString(accountName));
    Edit1->clear();
    PasswordAnswer answer;
    // Only OK copies the input; Cancel, Escape and closing the window leave the answer as it was
    // constructed.
    if (Modal().Exec(*this) == QDialog::Accepted) {
        answer.Password = Edit1->text().toStdString();
        answer.KeepForSession = CheckBox1->isChecked();
    }
    // Done on either outcome, so the typed password does not stay in the hidden dialog.
    Edit1->clear();
    return answer;
}

} // namespace zora
