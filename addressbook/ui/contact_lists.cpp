/*
 * Keeps the views of the contacts in step with the contact file. RefreshContactList reads the file
 * once and hands the same records to each view, so code that changes the file calls it afterwards.
 * The box for contact file errors is shared from here too.
 */
#include "addressbook/ui/contact_lists.h"

#include "addressbook/contact_file.h"
#include "addressbook/ui/contact_picker.h"
#include "addressbook/ui/contacts_window.h"
#include "core/settings_store.h"
#include "core/ui/header_sorting.h"
#include "core/ui/modal_windows.h"

#include <algorithm>

#include <QListWidget>

namespace zora {

// A QPointer turns null when its widget is destroyed, so the test in RefreshContactList also holds
// after the list is gone.
QPointer<QListWidget> MainContactList;
std::function<void(const std::string&)> WriteMailTo;

// Handles a failed read itself, so callers may use it after their own error handling. The two
// windows are tested for null because either may not have been created yet.
void RefreshContactList() {
    std::vector<ContactRecord> records;
    try {
        records = ContactFile.ReadAll();
    } catch (const std::exception& e) {
        ShowContactFileError(nullptr, e);
    }
    if (Form5 != nullptr) Form5->ShowContacts(records);
    if (Form4 != nullptr) Form4->ShowContacts(records);
    if (MainContactList == nullptr) return;
    const bool names = CurrentSettings()->ShowContactNames;
    QStringList entries;
    for (const ContactRecord& record : records)
        if (!record[ContactField::Mail].empty())
            entries << QString::fromStdString(
                ContactFieldText(record, names ? ContactField::Name : ContactField::Mail));
    // Sorted as the list windows sort, in any letter case.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString& a, const QString& b) { return CompareListTexts(a, b) < 0; });
    MainContactList->clear();
    MainContactList->addItems(entries);
}

// The owner may be null, as RefreshContactList passes it when no window started the read.
void ShowContactFileError(QWidget* owner, const std::exception& error) {
    Modal().Message(owner, QStringLiteral("Contacts"), QString::fromStdString(error.what()),
                    MessageKind::Error);
}

} // namespace zora
