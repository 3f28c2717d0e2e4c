/*
 * Builds the question and turns each button into a number that Choose stores before it closes the
 * dialog. Escape does not pass through Choose, so the -1 the caller set beforehand is what then
 * reads as cancel.
 */
#include "mainwindow/ui/attachment_question.h"

#include "core/ui/named_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zora {

TForm13* Form13 = nullptr;

TForm13::TForm13(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Attachment"));
    resize(506, 192);
    TntLabel3 = new QLabel(this);
    TntLabel3->setObjectName(QStringLiteral("TntLabel3"));
    TntLabel3->setTextFormat(Qt::PlainText); // a name from a mail is never markup
    TntLabel3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TntLabel4 = new QLabel(this);
    TntLabel4->setObjectName(QStringLiteral("TntLabel4"));
    TntLabel4->setTextFormat(Qt::PlainText);
    // The choice is captured by value, since the parameter is gone by the time of a click.
    const auto button = [this](const char* name, const QString& text, int choice) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default otherwise, and Enter could then save or open
        // the attachment unasked.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, choice] { Choose(choice); });
        return b;
    };
    TntBitBtn2 = button("TntBitBtn2", QStringLiteral("Save"), 0);
    TntBitBtn1 = button("TntBitBtn1", QStringLiteral("Open"), 1);
    TntBitBtn3 = button("TntBitBtn3", QStringLiteral("Cancel"), -1);

    auto* fields = new QGridLayout;
    fields->addWidget(Named(new QLabel(QStringLiteral("Filename:"), this), "TntLabel1"), 0, 0);
    fields->addWidget(TntLabel3, 0, 1);
    fields->addWidget(Named(new QLabel(QStringLiteral("Type:"), this), "TntLabel2"), 1, 0);
    fields->addWidget(TntLabel4, 1, 1);
    // The name and type take the extra width; the captions keep theirs.
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TntBitBtn2);
    buttons->addWidget(TntBitBtn1);
    buttons->addWidget(TntBitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TForm13::Choose(int choice) {
    AttachmentChoice = choice;
    // Only Save accepts. Open stores 1 but ends with the same rejected result as Cancel, so
    // callers must go by AttachmentChoice and not by the dialog's result.
    if (choice == 0)
        accept();
    else
        reject();
}

} // namespace zora
