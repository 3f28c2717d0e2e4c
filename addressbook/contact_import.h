#pragma once
// Contacts brought in from other programs' exports: the CSV mapping and the
// appending with its duplicate question.

#include "addressbook/contact_record.h"
#include "addressbook/csv_table.h"

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zora {

class ContactImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The contact fields of the twelve mapping boxes of the CSV import, in
// their order.
inline constexpr std::array<ContactField, kContactFieldCount> kCsvMappingFields{
    ContactField::Name,    ContactField::Mail,   ContactField::Company, ContactField::Title,
    ContactField::Address, ContactField::City,   ContactField::Zipcode, ContactField::Country,
    ContactField::Phone,   ContactField::Mobile, ContactField::Note,    ContactField::Categorie};

inline constexpr const char* kNoCsvField = "Nil";

// One contact per record: each box's text names a field number (from 1) or
// is "Nil". A text that is neither, or a number beyond the file's fields,
// throws ContactImportError before any contact is made, naming the box by
// its label. A record shorter than a mapped number leaves that field empty.
std::vector<ContactRecord> MapCsvRecords(const CsvTable& table,
                                         const std::array<std::string, kContactFieldCount>& mapping,
                                         const std::array<std::string, kContactFieldCount>& labels);

// What the import asks when a contact's name is taken.
struct DuplicateAnswers {
    // Whether to rename it (else it is skipped); gets the taken name.
    std::function<bool(const std::string& utf8Name)> Rename;
    // The new name, nothing when cancelled (the contact is skipped).
    std::function<std::optional<std::string>(const std::string& utf8Name)> NewName;
};

// Appends the contacts to the contact file: a name that another contact has
// (exactly) is asked about, renamed (cut to the field) and asked again until
// free, or skipped. Returns how many were added. Throws FileError.
std::size_t AddImportedContacts(const std::vector<ContactRecord>& contacts, const DuplicateAnswers& answers);

} // namespace zora
