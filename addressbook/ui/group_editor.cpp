/*
 * Edits the name and the three address lines of a mail group. ShowGroup fills the controls and
 * EditedGroup reads them back. Nothing is stored here: "Add" just accepts the dialog, and using
 * the edited group is up to the caller.
 */
#include "addressbook/ui/group_editor.h"

#include "addressbook/ui/contact_picker.h"
#include "core/ui/named_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zora {

TForm11* Form11 = nullptr;

TForm11::TForm11(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Add group"));
    // The height of 0 is raised to the least the layout needs, so only the width is really chosen
    // here.
    resize(460, 0);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each entry carries the addresses of the members to fill, which the loop writes through. The
    // first entry spells out std::tuple so that the type of the list can be deduced.
    for (const auto& [label, labelName, text, edit, editName] :
         {std::tuple{&Label2, "Label2", "Name of the Group:", &Edit2, "Edit2"},
          {&Label1, "Label1", "To ('; ' to seperate each Mail-Address):", &Edit1, "Edit1"},
          {&TntLabel1, "TntLabel1", "CC ('; ' to seperate each Mail-Address):", &Edit3, "Edit3"},
          {&TntLabel2, "TntLabel2", "BCC ('; ' to seperate each Mail-Address):", &Edit4, "Edit4"}}) {
        *label = Named(new QLabel(QString::fromUtf8(text), this), labelName);
        *edit = Named(new QLineEdit(this), editName);
        (*label)->setBuddy(*edit);
        // Label and field take a row each, so the four pairs fill rows 0 to 7 and the buttons land
        // in row 8.
        grid->addWidget(*label, row++, 0);
        grid->addWidget(*edit, row++, 0);
    }
    auto* buttons = new QHBoxLayout;
    BitBtn1 = Named(new QPushButton(QStringLiteral("Contacts"), this), "BitBtn1");
    Button1 = Named(new QPushButton(QStringLiteral("Add"), this), "Button1");
    BitBtn1->setAutoDefault(false);
    Button1->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    grid->addLayout(buttons, row, 0);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm11::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TForm11::ShowGroup(const MailGroup& group) {
    Edit2->setText(QString::fromStdString(group.Name));
    Edit1->setText(QString::fromStdString(group.To));
    Edit3->setText(QString::fromStdString(group.Cc));
    Edit4->setText(QString::fromStdString(group.Bcc));
}

// The values follow the order name, To, CC, BCC, which is not the order of the control numbers:
// Edit2 comes before Edit1.
MailGroup TForm11::EditedGroup() const {
    return {Edit2->text().toStdString(), Edit1->text().toStdString(), Edit3->text().toStdString(),
            Edit4->text().toStdString()};
}

// Picked addresses go to the To line; CC and BCC are typed by hand. A cancelled picker leaves the
// text as it was.
void TForm11::BitBtn1Click() {
    Edit1->setText(AppendPickedAddresses(Edit1->text()));
}

} // namespace zora
