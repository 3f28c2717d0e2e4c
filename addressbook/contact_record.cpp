/*
 * Converts contacts between their stored bytes and plain records, and field texts between UTF-8
 * and the single-byte code page of the file. Encoding and decoding share one layout table and must
 * be given the same key; re-keying is a decode with one key followed by an encode with the other.
 */
#include "addressbook/contact_record.h"

#include "core/core_globals.h"
#include "core/keyed_scrambler.h"
#include "core/scrambler_keys.h"
#include "core/unicode.h"

#include <algorithm>

namespace zora {

namespace {

// Indexed by the value of ContactField, so the rows must keep the order of that enum. Each offset
// is the previous one plus the length byte plus the capacity: Note at 510 takes 1 + 100 bytes,
// which puts Categorie at 611, and its end at 662 is where the reserved tail begins.
constexpr std::array<ContactFieldLayout, kContactFieldCount> kLayout = {{
    {0, 50},    // Name
    {51, 50},   // Mail
    {102, 50},  // Address (street)
    {153, 50},  // City
    {204, 50},  // Zipcode
    {255, 50},  // Country
    {306, 50},  // Phone
    {357, 50},  // Mobile
    {408, 50},  // Company
    {459, 50},  // Title
    {510, 100}, // Note
    {611, 50},  // Categorie
}};

} // namespace

const ContactFieldLayout& LayoutOf(ContactField field) {
    return kLayout[static_cast<std::size_t>(field)];
}

std::string ContactKey() {
    return ContactKeyFor(LoginPassword);
}

std::string ContactKeyFor(std::string_view password) {
    return password.empty() ? ScramblerKeys().ContactKey : std::string(password);
}

// The detour through a plain record carries the reserved tail over unchanged, while bytes behind
// the end of a field's text come out as zeros.
std::string RekeyContactRecords(std::string_view stored, std::string_view fromKey, std::string_view toKey) {
    std::string out;
    out.reserve(stored.size() + kContactRecordSize);
    for (std::size_t at = 0; at < stored.size(); at += kContactRecordSize)
        out +=
            EncodeContactRecord(DecodeContactRecord(stored.substr(at, kContactRecordSize), fromKey), toKey);
    return out;
}

std::string EncodeContactRecord(const ContactRecord& record, std::string_view key) {
    std::string stored(kContactRecordSize, '\0');
    for (std::size_t i = 0; i < kContactFieldCount; ++i) {
        const ContactFieldLayout& layout = kLayout[i];
        const std::string_view text = std::string_view(record.Fields[i]).substr(0, layout.Capacity);
        // The length is that of the plain text, so the layout relies on EncodeKeyed returning as
        // many bytes as it gets. Capacities are at most 100 and fit the byte.
        stored[layout.Offset] = static_cast<char>(text.size());
        const std::string scrambled = EncodeKeyed(key, text);
        std::copy(scrambled.begin(), scrambled.end(),
                  stored.begin() + static_cast<std::ptrdiff_t>(layout.Offset + 1));
    }
    std::copy(record.Reserved.begin(), record.Reserved.end(),
              stored.begin() + static_cast<std::ptrdiff_t>(kContactReservedOffset));
    return stored;
}

ContactRecord DecodeContactRecord(std::string_view stored, std::string_view key) {
    std::string padded(stored.substr(0, kContactRecordSize));
    // Zeros in the missing part make its length bytes 0: a piece of 185 bytes keeps Name, Mail and
    // Address, and the fields from Zipcode on read as empty.
    padded.resize(kContactRecordSize, '\0');
    ContactRecord record;
    for (std::size_t i = 0; i < kContactFieldCount; ++i) {
        const ContactFieldLayout& layout = kLayout[i];
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(padded[layout.Offset]), layout.Capacity);
        record.Fields[i] = DecodeKeyed(key, std::string_view(padded).substr(layout.Offset + 1, length));
    }
    std::copy_n(padded.begin() + static_cast<std::ptrdiff_t>(kContactReservedOffset), kContactReservedSize,
                record.Reserved.begin());
    return record;
}

FieldChange SetContactField(ContactRecord& record, ContactField field, std::string_view utf8) {
    FieldChange change;
    std::string ansi = Utf8ToAnsi(utf8);
    // Compared before the cut; afterwards a text that was merely too long would count as replaced
    // as well.
    change.Replaced = AnsiToUtf8(ansi) != utf8;
    const std::size_t capacity = LayoutOf(field).Capacity;
    if (ansi.size() > capacity) {
        ansi.resize(capacity);
        change.Cut = true;
    }
    record[field] = std::move(ansi);
    return change;
}

std::string ContactFieldText(const ContactRecord& record, ContactField field) {
    return AnsiToUtf8(record[field]);
}

} // namespace zora
