/*
 * Shows one contact in a dialog and writes it back to the contact file on Save. The controls are
 * reached by ContactField through FieldEdit, so one loop over the field numbers can fill, empty or
 * read them. Where a save goes is not held here but in Form5, in EditedContactName and
 * EditedContactPosition. Code that opens the editor therefore sets or clears that pair and fills
 * the controls before showing the window. Form5 must exist by the time a button is pressed.
 */
#include "addressbook/ui/contact_editor.h"

#include "addressbook/address_file.h"
#include "addressbook/contact_file.h"
#include "addressbook/ui/contact_lists.h"
#include "addressbook/ui/contacts_window.h"
#include "core/address_helpers.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "core/ui/named_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

TForm22* Form22 = nullptr;

namespace {

// The items are suggestions: the box is editable, so a stored title or category outside the list
// can still be shown and saved.
QComboBox* Choices(QWidget* parent, const char* name, const QStringList& items, const QString& initial) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    box->addItems(items);
    box->setCurrentText(initial);
    // lineEdit() is null until the box is editable, so setEditable(true) has to come first.
    box->lineEdit()->setMaxLength(static_cast<int>(LayoutOf(ContactField::Title).Capacity));
    return box;
}

} // namespace

TForm22::TForm22(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Contacts"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    const auto edit = [&](const char* name, ContactField field) {
        auto* e = Named(new QLineEdit(this), name);
        e->setMaxLength(static_cast<int>(LayoutOf(field).Capacity));
        return e;
    };
    // The numbers in the control names do not follow the field order; FieldEdit has to pair them
    // the same way. The label table below copies these pointers, so the controls must be created
    // before it. Qt's default tab order also follows creation, so Tab starts at the name although
    // title and company stand in the first row.
    Edit9 = edit("Edit9", ContactField::Name);
    Edit8 = edit("Edit8", ContactField::Mail);
    Edit3 = edit("Edit3", ContactField::Address);
    Edit4 = edit("Edit4", ContactField::City);
    Edit5 = edit("Edit5", ContactField::Zipcode);
    Edit6 = edit("Edit6", ContactField::Country);
    Edit7 = edit("Edit7", ContactField::Phone);
    Edit1 = edit("Edit1", ContactField::Mobile);
    Edit2 = edit("Edit2", ContactField::Company);
    Edit11 = edit("Edit11", ContactField::Note);
    ComboBox1 =
        Choices(this, "ComboBox1",
                {QStringLiteral("CEO"), QStringLiteral("Dir"), QStringLiteral("Dr"), QStringLiteral("Ing"),
                 QStringLiteral("Mr"), QStringLiteral("Mrs"), QStringLiteral("Prof")},
                QStringLiteral("Mr"));
    ComboBox2 = Choices(this, "ComboBox2", {QStringLiteral("Business"), QStringLiteral("Private")},
                        QStringLiteral("Business"));

    // Title and company share the first row.
    Label10 = Named(new QLabel(QStringLiteral("Title:"), this), "Label10");
    Label2 = Named(new QLabel(QStringLiteral("Company:"), this), "Label2");
    Label10->setBuddy(ComboBox1);
    Label2->setBuddy(Edit2);
    grid->addWidget(Label10, row, 0);
    grid->addWidget(ComboBox1, row, 1);
    grid->addWidget(Label2, row, 2);
    // Moves on to row 1, where the loop below begins.
    grid->addWidget(Edit2, row++, 3);
    using LabelRow = std::tuple<QLabel**, const char*, const char*, QWidget*>;
    // At least one entry must name LabelRow, because the plain braced ones give the compiler no
    // type to deduce. The label comes as a pointer to the member, which is still unset here and is
    // filled in by the loop.
    for (const auto& [label, name, text, field] : {LabelRow{&Label9, "Label9", "Name:", Edit9},
                                                   {&Label8, "Label8", "Mail- Address:", Edit8},
                                                   {&Label3, "Label3", "Address:", Edit3},
                                                   {&Label4, "Label4", "City:", Edit4},
                                                   {&Label5, "Label5", "Zipcode:", Edit5},
                                                   {&Label6, "Label6", "Country:", Edit6},
                                                   {&Label7, "Label7", "Phone-Number:", Edit7},
                                                   {&Label1, "Label1", "Mobil-Number:", Edit1},
                                                   {&Label12, "Label12", "Note:", Edit11},
                                                   LabelRow{&Label11, "Label11", "Categorie:", ComboBox2}}) {
        *label = Named(new QLabel(QString::fromUtf8(text), this), name);
        (*label)->setBuddy(field);
        grid->addWidget(*label, row, 0);
        // Spans columns 1 to 3, so the field ends flush with the company field of the first row.
        grid->addWidget(field, row, 1, 1, 3);
        ++row;
    }
    // Columns 1 and 3 hold the two entry controls of the first row and share the spare width
    // equally.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    BitBtn3 = Named(new QPushButton(QStringLiteral("New Contact"), this), "BitBtn3");
    BitBtn1 = Named(new QPushButton(QStringLiteral("Save"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(QStringLiteral("&Close"), this), "BitBtn2");
    BitBtn1->setDefault(true);
    // An auto-default button takes over Enter when it has the focus; switching that off here and
    // for Close leaves Enter with Save.
    BitBtn3->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm22::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm22::BitBtn3Click);
    // Closing leaves Form5's note of the contact as it was, so the next opener has to set or clear
    // it.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

// The one place that pairs fields with controls. A field added to ContactField needs a case here,
// or the loops in this class would call through the null pointer returned at the end.
QLineEdit* TForm22::FieldEdit(ContactField field) const {
    switch (field) {
    case ContactField::Name:
        return Edit9;
    case ContactField::Mail:
        return Edit8;
    case ContactField::Address:
        return Edit3;
    case ContactField::City:
        return Edit4;
    case ContactField::Zipcode:
        return Edit5;
    case ContactField::Country:
        return Edit6;
    case ContactField::Phone:
        return Edit7;
    case ContactField::Mobile:
        return Edit1;
    case ContactField::Company:
        return Edit2;
    case ContactField::Note:
        return Edit11;
    case ContactField::Title:
        return ComboBox1->lineEdit();
    case ContactField::Categorie:
        return ComboBox2->lineEdit();
    }
    return nullptr;
}

// Fills the controls but does not touch Form5's note, which the caller sets to the same contact.
// The whole record is kept, since the controls carry just its texts.
void TForm22::ShowRecord(const ContactRecord& record) {
    opened_ = record;
    // Counts on the ContactField values running from 0 to kContactFieldCount - 1 without gaps.
    for (std::size_t f = 0; f < kContactFieldCount; ++f) {
        const auto field = static_cast<ContactField>(f);
        FieldEdit(field)->setText(QString::fromStdString(ContactFieldText(record, field)));
    }
}

void TForm22::ClearForNewContact(bool keepTitle) {
    // Starts from a blank record, so a new contact does not inherit the reserved bytes of the one
    // shown before.
    opened_ = ContactRecord();
    for (std::size_t f = 0; f < kContactFieldCount; ++f) {
        const auto field = static_cast<ContactField>(f);
        // After a contact saved as "Private", the next new one therefore starts as "Private" too.
        if (field == ContactField::Categorie || (keepTitle && field == ContactField::Title)) continue;
        FieldEdit(field)->clear();
    }
}

ContactRecord TForm22::EditedRecord() const {
    // Starts from the opened record, not an empty one, so bytes that no control shows come through
    // the save unchanged.
    ContactRecord record = opened_;
    for (std::size_t f = 0; f < kContactFieldCount; ++f) {
        const auto field = static_cast<ContactField>(f);
        SetContactField(record, field, FieldEdit(field)->text().toStdString());
    }
    return record;
}

// Writes the record, then brings the lists and the collected addresses up to date. The window
// closes only if this raised no exception.
void TForm22::BitBtn1Click() {
    const ContactRecord record = EditedRecord();
    const std::string mail = ContactFieldText(record, ContactField::Mail);
    try {
        // Once written, a second Save after a later failure writes the same record again.
        Form5->EditedContactPosition =
            SaveContactAt(Form5->EditedContactPosition, Form5->EditedContactName, record);
        // Name and position have to move together. If "Ann" at position 7 was renamed to "Anna"
        // and a later step throws, the next Save passes 7 and "Anna", which is what the file now
        // holds.
        Form5->EditedContactName = ContactFieldText(record, ContactField::Name);
        RefreshContactList();
        RebuildAddressList();
        if (CurrentSettings()->TrustContactsAndRecipients && !mail.empty()) AddTrustedAddress(mail);
    } catch (const std::exception& e) {
        ShowContactFileError(this, e); // the window stays with what was typed
        return;
    }
    Form5->EditedContactName.clear();
    Form5->EditedContactPosition.reset();
    // Leaves the editor blank for its next use, apart from the category, before accept() hides it.
    BitBtn3Click();
    accept();
}

// Drops what was typed without asking. With the position empty, the next Save adds a contact
// instead of replacing the one shown before.
void TForm22::BitBtn3Click() {
    Form5->EditedContactName.clear();
    Form5->EditedContactPosition.reset();
    ClearForNewContact(false);
}

void ShowContactEditorForSender(const std::string& senderUtf8) {
    Form5->EditedContactName.clear();
    Form5->EditedContactPosition.reset();
    // Has to come before the two setText calls, which it would otherwise undo.
    Form22->ClearForNewContact(true);
    Form22->Edit8->setText(QString::fromStdString(ExtractAddress(senderUtf8)));
    Form22->Edit9->setText(QString::fromStdString(TextBetweenQuotes(senderUtf8)));
    // show() returns at once, so the caller carries on while the editor is open. If it was already
    // open, the same window is reused with its fields replaced, and raise() brings it to the
    // front.
    Form22->show();
    Form22->raise();
}

} // namespace zora
