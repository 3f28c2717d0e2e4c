#pragma once
// One contact of "Contact.dat": an 815-byte record of twelve text fields,
// each a plain length byte followed by up to its capacity of characters in
// the ANSI code page (Windows-1252), and a reserved tail of 153 bytes that
// is never read and is written back as it was. On disk every field's
// characters are scrambled on their own with EncodeKeyed; the length byte
// stays plain.
//
// The scrambling keeps the file from being read at a glance, nothing more:
// without a login password the key is the built-in contact key, and only
// the codes 32 to 127 change.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zora {

inline constexpr std::size_t kContactRecordSize = 815;
inline constexpr std::size_t kContactReservedOffset = 662;
inline constexpr std::size_t kContactReservedSize = kContactRecordSize - kContactReservedOffset;

enum class ContactField {
    Name,
    Mail,
    Address,
    City,
    Zipcode,
    Country,
    Phone,
    Mobile,
    Company,
    Title,
    Note,
    Categorie
};
inline constexpr std::size_t kContactFieldCount = 12;

struct ContactFieldLayout {
    std::size_t Offset;   // of the length byte
    std::size_t Capacity; // characters after it
};
const ContactFieldLayout& LayoutOf(ContactField field);

// A contact in plain text. Field texts are ANSI bytes, each at most its
// field's capacity; the reserved bytes are those the record was read with
// (zeros for a new one).
struct ContactRecord {
    std::array<std::string, kContactFieldCount> Fields;
    std::array<char, kContactReservedSize> Reserved{};

    std::string& operator[](ContactField f) { return Fields[static_cast<std::size_t>(f)]; }
    const std::string& operator[](ContactField f) const { return Fields[static_cast<std::size_t>(f)]; }
    bool operator==(const ContactRecord&) const = default;
};

// The key of the contact fields: LoginPassword when the profile has one,
// else the built-in contact key (ScramblerKeys().ContactKey).
std::string ContactKey();
// The contact key of a profile whose password is `password`.
std::string ContactKeyFor(std::string_view password);

// The record as stored, its fields scrambled with the key: exactly
// kContactRecordSize bytes. A field longer than its capacity is cut.
std::string EncodeContactRecord(const ContactRecord& record, std::string_view key);
// The plain record of stored bytes (shorter input read as if padded with
// zeros); a length byte beyond its field's capacity reads as the capacity.
ContactRecord DecodeContactRecord(std::string_view stored, std::string_view key);

// The records of a contact file's bytes, each unscrambled with fromKey and
// scrambled with toKey in one pass; a last record cut short comes back
// whole, padded with zeros.
std::string RekeyContactRecords(std::string_view stored, std::string_view fromKey, std::string_view toKey);

// What storing a text in a field changed, for the caller to tell the user.
struct FieldChange {
    bool Replaced = false; // characters Windows-1252 lacks became "?"
    bool Cut = false;      // the text was longer than the field holds
};

// Sets the field from UTF-8 text: converted to Windows-1252, each
// character it lacks replaced by "?", then cut to the field's capacity.
FieldChange SetContactField(ContactRecord& record, ContactField field, std::string_view utf8);
// The field as UTF-8 text.
std::string ContactFieldText(const ContactRecord& record, ContactField field);

} // namespace zora
