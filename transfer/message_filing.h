#pragma once
// Filing one retrieved message: parsed, given its index record, stored in the
// body file, added to the index and announced to the folder tree, the open
// message list and the unread list.

#include "store/mail_records.h"

#include <string>
#include <string_view>

namespace zora {

// Files raw (as retrieved: the transfer's dot-stuffing removed) for the
// account under the server id uid and returns its record. The index is saved
// right away when saveIndex is set. Takes SaveCountLock for the steps after
// the body is stored. Throws when the mail cannot be stored; nothing is added
// to the index then.
TMailFile FileRetrievedMessage(std::string raw, const TMailAccount& account, std::string_view uid,
                               bool saveIndex);

} // namespace zora
