#pragma once
// The lists the program derives from the account list, rebuilt whenever the
// accounts change: the list-building half of filling the account boxes.

#include <string>
#include <vector>

namespace zora {

// Rebuilds, from the accounts in file order, DeletedFoldersList (pairs:
// deleted-items folder, account name), OutgoingFoldersList and SpamFoldersList
// (one folder an account), SendFolderPairs (pairs: to-send folder, its
// account's sent folder; each to-send folder once), TempFoldersList (each temp
// folder once) and AccountCheckTimers (for each account with its own interval:
// name, seconds left, interval). Returns the account names, sorted with ASCII
// case ignored, for the account boxes.
//
// Main thread. SendFolderPairs is replaced under SendFolderPairsLock and
// DeletedFoldersList under MailHeadLock, the locks under which the save,
// send and check threads read them; the caller holds no lock. Throws
// AccountFileError for a damaged account list and then changes no list.
std::vector<std::string> FillAccountDerivedLists();

} // namespace zora
