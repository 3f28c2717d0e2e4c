#pragma once
// A vCard file (versions 2.1, 3.0 and 4.0) read for the contact editor:
// folded lines joined, group prefixes dropped, QUOTED-PRINTABLE and Base64
// values decoded, CHARSET honoured (UTF-8 by default, Windows-1252 for bytes
// that are not UTF-8), backslash escapes undone. Only the first card of a
// file is read.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

struct VCard {
    std::string FormattedName; // FN, else the given and family names of N
    std::vector<std::string> Emails;
    std::vector<std::string> Phones;
    // Of the first ADR.
    std::string Street;
    std::string Locality;
    std::string PostalCode;
    std::string Country;
    // No "BEGIN:VCARD" was found, or the card was not ended: what was read
    // is kept.
    bool Failed = false;
};

VCard ReadVCard(std::string_view text);

} // namespace zora
