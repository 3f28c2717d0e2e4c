/*
 * Takes contacts from LDIF and vCard files along two different paths. LDIF contacts go straight
 * into the contact file through ImportContacts, which then refills the lists and reports a count.
 * A vCard just fills the contact editor, and nothing is stored until the user presses Save there.
 * A file that cannot be read is reported and ends the import before anything is changed.
 */
#include "addressbook/ui/contact_imports.h"

#include "addressbook/contact_file.h"
#include "addressbook/contact_import.h"
#include "addressbook/ldif_import.h"
#include "addressbook/ui/contact_editor.h"
#include "addressbook/ui/contact_lists.h"
#include "addressbook/ui/contacts_window.h"
#include "addressbook/vcard_reader.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/ui/input_box.h"
#include "core/ui/modal_windows.h"

#include <QLineEdit>

namespace zora {

namespace {

constexpr std::size_t kNameTakenEntry = 155;

// The separator follows the last item too: "a" and "b" give "a; b; ", and an empty list gives an
// empty text.
std::string JoinedWithSeparators(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += item + "; ";
    return text;
}

} // namespace

void ImportContacts(QWidget* owner, const std::vector<ContactRecord>& contacts, bool askDuplicates) {
    // The two answers AddImportedContacts may need: a yes or no about a taken name, and a
    // different name typed by the user.
    const DuplicateAnswers ask{[owner](const std::string& name) {
                                   return Modal().Question(
                                       owner, QString::fromStdString(QuestionCaption),
                                       QString::fromStdString(LanguageTexts[kNameTakenEntry] + name));
                               },
                               [](const std::string& name) -> std::optional<std::string> {
                                   QString value;
                                   // A cancelled box gives nullopt, which stays distinct from a
                                   // name the user left empty.
                                   if (!InputQueryBox(QStringLiteral("Name"), QStringLiteral("Name:"),
                                                      QString::fromStdString(name), value))
                                       return std::nullopt;
                                   return value.toStdString();
                               }};
    // Stays 0 if adding throws, so the closing message then reports 0. If only RebuildAddressList
    // fails, the count is already set and still correct.
    std::size_t added = 0;
    try {
        if (askDuplicates) {
            added = AddImportedContacts(contacts, ask);
        } else {
            ContactFile.Append(contacts);
            added = contacts.size();
        }
        RebuildAddressList();
    } catch (const std::exception& e) {
        ShowContactFileError(owner, e);
    }
    // Outside the try block, so the lists show what the file holds after a failure as well.
    RefreshContactList();
    Modal().Message(owner, QStringLiteral("Import contacts"),
                    QStringLiteral("%1 contacts imported.").arg(added), MessageKind::Information);
}

void ImportLdifContacts(QWidget* owner) {
    const std::optional<QString> file = Modal().ChooseOpenFile(owner, QStringLiteral("Import Contacts-ldi"),
                                                               QStringLiteral("Netscape-Ldi (*.ldi)"));
    if (!file) return;
    std::vector<ContactRecord> contacts;
    try {
        // Reading and parsing are finished before anything is written, so a file that fails in
        // either adds no contacts.
        contacts = ParseLdifContacts(ReadFileToString(file->toStdString()));
    } catch (const std::exception& e) {
        ShowContactFileError(owner, e);
        return;
    }
    ImportContacts(owner, contacts, false);
}

void ImportVCardToEditor(const std::string& path) {
    std::string text;
    try {
        text = ReadFileToString(path);
    } catch (const std::exception& e) {
        ShowContactFileError(nullptr, e);
        return;
    }
    const VCard card = ReadVCard(text);
    // A failed card does not end the import: after the message, the parts that were read still go
    // to the editor.
    if (card.Failed) ShowMessage(QStringLiteral("Failure in vCard"));
    Form5->EditedContactName.clear();
    // Without this, Save could overwrite the contact that was last opened for a change.
    Form5->EditedContactPosition.reset();
    Form22->ClearForNewContact(false);
    // A scratch record: passing the texts through it makes the editor show them as a record holds
    // them. It is then dropped, and Save builds on the blank record set by ClearForNewContact.
    ContactRecord record;
    SetContactField(record, ContactField::Name, card.FormattedName);
    SetContactField(record, ContactField::Mail, JoinedWithSeparators(card.Emails));
    SetContactField(record, ContactField::Phone, JoinedWithSeparators(card.Phones));
    SetContactField(record, ContactField::Address, card.Street);
    SetContactField(record, ContactField::City, card.Locality);
    SetContactField(record, ContactField::Zipcode, card.PostalCode);
    SetContactField(record, ContactField::Country, card.Country);
    // These are the fields set above; the others keep the state ClearForNewContact left them in.
    for (const ContactField field :
         {ContactField::Name, ContactField::Mail, ContactField::Phone, ContactField::Address,
          ContactField::City, ContactField::Zipcode, ContactField::Country})
        Form22->FieldEdit(field)->setText(QString::fromStdString(ContactFieldText(record, field)));
    // The result is not needed, because the editor's own Save does the writing.
    Modal().Exec(*Form22);
}

} // namespace zora
