#pragma once
// What the main window's per-account menus list, and the one-line summary
// of the accounts that a failure report carries.

#include <string>
#include <vector>

namespace zora {

struct ImapUploadTargets {
    std::string Account;              // the account's name
    std::vector<std::string> Folders; // its mailboxes to synchronise, as stored
};

struct AccountMenuLists {
    std::vector<std::string> Names;              // sorted, ASCII case ignored
    std::vector<std::string> Addresses;          // sorted on their own
    std::vector<ImapUploadTargets> ImapAccounts; // in file order
};

// From the account list, in file order. Throws AccountFileError for a
// damaged list.
AccountMenuLists CollectAccountMenuLists();

// The number of accounts, then " Pop3", " IMAP" and " WebDav" when some
// account has that protocol, and " Auto-Checkmail without pwd" when some
// account is checked automatically without a saved password. Counts only:
// nothing of an account itself. Takes AccountListLock.
std::string AccountSummary();

} // namespace zora
