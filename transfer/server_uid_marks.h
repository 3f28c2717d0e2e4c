#pragma once
// For a POP3 account the index keeps which messages are on the server: a
// record's server id (line 23) with the account name (line 4), and in
// SyncState (line 22) whether the current check saw the message there
// ("1") or not yet ("0"). Both take MailHeadLock.

#include <string>

namespace zora {

// Before the check: every record of the account with a server id and
// SyncState "1" gets "0".
void ResetServerFlags(const std::string& accountName);

// After a check that went through every message on the server: a record of
// the account whose message was not seen there loses its server id, so that
// the message counts as new should it come back.
void ForgetVanishedUids(const std::string& accountName);

} // namespace zora
