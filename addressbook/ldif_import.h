#pragma once
// Contacts of an address-book export in LDIF form. The key of the first entry
// line starts every entry; lines folded by a leading blank are joined, "::"
// values are Base64 and decoded, comment lines and the "version" line are
// skipped. Attribute names are matched in any letter case, as LDIF defines
// them, so "givenName" counts as "givenname".

#include "addressbook/contact_record.h"

#include <string_view>
#include <vector>

namespace zora {

// The contacts in file order; entries without a name are left out. Given
// name and surname are joined without a separator; note and category stay
// empty.
std::vector<ContactRecord> ParseLdifContacts(std::string_view text);

} // namespace zora
