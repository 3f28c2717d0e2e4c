#pragma once
// The donation dialog and its start-up reminder.

#include "core/string_list.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zora {

// Set at start-up by the run counter when the reminder is due.
extern bool DonationDue;

// The dialog's text, line by line.
StringList DonationText();

// Whether the reminder is to show: due, and no "Donation.dat" (any content)
// in the program folder.
bool DonationReminderWanted(const std::string& programFolder, bool due);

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
};

extern TForm14* Form14;

} // namespace zora
