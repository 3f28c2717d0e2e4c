#pragma once
// The group editor (TForm11): a mail group's name and its To, CC and BCC
// address texts.

#include "addressbook/mail_groups.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zora {

class TForm11 : public QDialog {
public:
    explicit TForm11(QWidget* parent = nullptr);

    QLineEdit* Edit2; // name
    QLineEdit* Edit1; // To
    QLineEdit* Edit3; // CC
    QLineEdit* Edit4; // BCC
    QLabel *Label2, *Label1, *TntLabel1, *TntLabel2;
    QPushButton* BitBtn1; // "Contacts": the picker adds to To
    QPushButton* Button1; // "Add"

    void ShowGroup(const MailGroup& group);
    MailGroup EditedGroup() const;
    void BitBtn1Click();
};

extern TForm11* Form11;

} // namespace zora
