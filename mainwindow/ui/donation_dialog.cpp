/*
 * Builds the donation dialog hidden and shows it by itself at most once, when its timer runs out.
 * The reminder passes two checks for a donation: one in the constructor, which decides whether the
 * timer starts, and one when it fires. The maker's addresses are read once at construction and
 * serve both the text and the page buttons.
 */
#include "mainwindow/ui/donation_dialog.h"

#include "core/core_globals.h"
#include "store/store_chores.h"
#include "store/store_globals.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace zora {

TForm14* Form14 = nullptr;

// The address stands on a line of its own between two fixed blocks, as the tenth of 13 lines; an
// empty address leaves that line blank.
StringList DonationText(const std::string& contactAddress) {
    StringList text;
    for (const char* line :
         {"I hope you like Zora-Mail.", "",
          "Zora-Mail is a freeware but that does not mean that it produces no costs for me. To be able to "
          "further develop Zora-Mail  and keep it as a freeware I am asking for donations.",
          "", "If Zora-Mail is useful to you please donate an amount  you think is justified.", "",
          "To never show this popup again, you have to make a donation.", "",
          "If you have any problems or suggestions, feel free to contact me:"})
        text.Add(line);
    text.Add(contactAddress);
    for (const char* line : {"", "Thank you for using Zora-Mail,", "The Zora-Mail developer"})
        text.Add(line);
    return text;
}

// ProgramFolder must be set before the dialog is made, because the addresses are read from there
// in the initializer list and not again later.
TForm14::TForm14(QWidget* parent)
    : QDialog(parent), Timer1(new QTimer(this)), maker_(ReadMakerAddresses(ProgramFolder)) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Donation"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(300, 399);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("Paypal"), this);
    Button2 = new QPushButton(QStringLiteral("Amazon"), this);
    Button3 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3->setObjectName(QStringLiteral("Button3"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    // The handlers keep pointers into maker_, which lives as long as the dialog, so the page is
    // looked up at the click. The binding is copied into a capture of its own because a structured
    // binding cannot be captured directly before C++20.
    for (const auto& [button, page] : {std::pair{Button1, &maker_.PaypalPage}, {Button2, &maker_.AmazonPage}})
        connect(button, &QPushButton::clicked, this,
                [page = page] { QDesktopServices::openUrl(QUrl(QString::fromStdString(*page))); });
    // Closing only hides the dialog, as no delete-on-close is set here; it can be shown again.
    connect(Button3, &QPushButton::clicked, this, &QDialog::close);
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm14::Timer1Timer);
    // DonationReminderDue has to be settled before construction: setting it afterwards does not
    // start the timer.
    if (DonationReminderDue && !DonationMade()) Timer1->start();
}

void TForm14::showEvent(QShowEvent* event) {
    QStringList lines;
    for (const std::string& line : DonationText(maker_.ContactAddress))
        lines << QString::fromStdString(line);
    // The text is put in at every show, before the base class handles the event.
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    QDialog::showEvent(event);
}

void TForm14::Timer1Timer() {
    // Asked again because a donation may have been recorded while the timer ran. The dialog opens
    // without blocking the main window.
    if (!DonationMade()) show();
}

} // namespace zora
