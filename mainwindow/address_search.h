#pragma once
// The address searches: every live stored mail that belongs to one address,
// as rows of the search window's result list. The caller holds MailHeadLock.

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

// The address of a menu item of an account: its caption without "&", lower-cased.
std::string MenuItemAddress(std::string_view caption);

struct SearchResultRow {
    int StateImage = 3; // 3 read, 1 unread, 4 answered
    bool HasAttachment = false;
    std::string From, Subject, Date, To, Folder, Id; // shown texts, UTF-8
    std::string DateKey;                             // the stored date text: the sort key
};

// The rows of the matching mails, newest first. The unread test takes
// UnreadLock inside.
std::vector<SearchResultRow> SearchAddress(AddressSearch kind, std::string_view address);

} // namespace zora
