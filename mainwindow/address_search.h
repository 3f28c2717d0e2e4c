#pragma once
// The address searches: every live stored mail that belongs to one address,
// for the search window's result list. The caller holds MailHeadLock.

#include "store/mail_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace zora {

enum class AddressSearch {
    Traffic,    // the bare From or the bare first recipient is the bare address
    ReceivedAt, // the first recipient, lower-cased, is the address
    SentFrom,   // the whole From, lower-cased, is the address
};

bool MatchesAddressSearch(AddressSearch kind, const TMailFile& mail, std::string_view address);

// The address of a menu item of an account, from its caption: "&&" stands
// for "&", a lone "&" only marks a key; lower-cased.
std::string MenuItemAddress(std::string_view caption);

// The matching live mails, in index order.
std::vector<TMailFile> FindAddressMails(AddressSearch kind, std::string_view address);

} // namespace zora
