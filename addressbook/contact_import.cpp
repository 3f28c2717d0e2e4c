/*
 * Turns a parsed CSV table into contact records and appends records to the contact file under
 * names not yet taken. Both steps finish their checks and questions before anything is written, so
 * a bad mapping or an exception from an answer leaves the file as it was.
 */
#include "addressbook/contact_import.h"

#include "addressbook/contact_file.h"

#include <charconv>
#include <set>

namespace zora {

std::vector<ContactRecord> MapCsvRecords(const CsvTable& table,
                                         const std::array<std::string, kContactFieldCount>& mapping,
                                         const std::array<std::string, kContactFieldCount>& labels) {
    std::array<std::optional<std::size_t>, kContactFieldCount> columns;
    for (std::size_t box = 0; box < kContactFieldCount; ++box) {
        const std::string& text = mapping[box];
        if (text == kNoCsvField) continue;
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be a number: "3x", " 3" and an empty text fail, as does one too
        // large for the type. With five field names "5" gives index 4, while "0" and "6" throw.
        if (error != std::errc() || end != text.data() + text.size() || number < 1 ||
            number > table.FieldNames.size())
            throw ContactImportError("\"" + labels[box] + "\" is \"" + text +
                                     "\": give a field number from 1 to " +
                                     std::to_string(table.FieldNames.size()) + " or \"" + kNoCsvField +
                                     "\". Nothing was imported.");
        columns[box] = number - 1;
    }
    std::vector<ContactRecord> contacts;
    contacts.reserve(table.Records.size());
    for (const std::vector<std::string>& fields : table.Records) {
        ContactRecord record;
        // Boxes and record fields are ordered differently, so the target comes from
        // kCsvMappingFields, not from the box number.
        for (std::size_t box = 0; box < kContactFieldCount; ++box)
            if (columns[box] && *columns[box] < fields.size())
                SetContactField(record, kCsvMappingFields[box], fields[*columns[box]]);
        contacts.push_back(std::move(record));
    }
    return contacts;
}

std::size_t AddImportedContacts(const std::vector<ContactRecord>& contacts, const DuplicateAnswers& answers) {
    // Holds the names in the file and those accepted so far, so two imported contacts of one name
    // also raise the question. An empty name counts like any other.
    std::set<std::string> names;
    for (const ContactRecord& record : ContactFile.ReadAll())
        names.insert(ContactFieldText(record, ContactField::Name));
    std::vector<ContactRecord> added;
    for (ContactRecord record : contacts) {
        bool skipped = false;
        // The name is read back from the record each time, because SetContactField may cut or
        // replace characters: two new names that differ only after the 50th character are the same
        // name here.
        for (std::string name = ContactFieldText(record, ContactField::Name); names.contains(name);
             name = ContactFieldText(record, ContactField::Name)) {
            std::optional<std::string> renamed;
            if (answers.Rename(name)) renamed = answers.NewName(name);
            if (!renamed) {
                skipped = true;
                break;
            }
            SetContactField(record, ContactField::Name, *renamed);
        }
        if (skipped) continue;
        names.insert(ContactFieldText(record, ContactField::Name));
        added.push_back(std::move(record));
    }
    if (!added.empty()) ContactFile.Append(added);
    return added.size();
}

} // namespace zora
