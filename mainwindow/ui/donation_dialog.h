#pragma once
// The donation dialog and its start-up reminder.

#include "core/string_list.h"
#include "mainwindow/maker_addresses.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zora {

// The dialog's text, line by line, with the maker's contact address.
StringList DonationText(const std::string& contactAddress);

// Made when the program starts: the reminder is armed when the run counter
// found it due (DonationReminderDue) and no donation was made.
class TForm14 : public QDialog {
public:
    explicit TForm14(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1; // "Paypal"
    QPushButton* Button2; // "Amazon"
    QPushButton* Button3; // "Close"
    QTimer* Timer1;       // the reminder, 2 s after start-up

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();
    MakerAddresses maker_;
};

extern TForm14* Form14;

} // namespace zora
