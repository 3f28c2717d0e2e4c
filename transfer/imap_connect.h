#pragma once
// Connecting an IMAP account: for a check, with the list of its mailboxes;
// and for the main window's upload command, outside any check.

#include "platform/socks.h"

#include <string>

namespace zora {

class ChkMThread;
class PasswordPrompt;
struct ImapComponents;
struct TMailAccount;

// Check thread, for CurrentCheckAccount. True when logged in; ImapFolderList
// then holds the mailboxes to walk, sorted: the account's own list when it
// has one, else every mailbox the server lists. A failed connection, login
// or listing is logged, forgets the account's cached password and sets
// ConnectFailed and CheckFailed. False without either when a stop was
// requested before the connection was made.
bool ConnectImap(ChkMThread& run, ImapComponents& imap);

// What a connection outside a check takes from the main thread: the
// password, and the proxy as the options name it now.
struct ImapAccountLogin {
    std::string Password;
    TIdSocksInfo Proxy;
};

// Main thread. The password of an account that does not keep it is the
// session's cached one or, with a prompt, the one typed there.
ImapAccountLogin ImapAccountLoginNow(const TMailAccount& account, PasswordPrompt* prompt);

// Any thread, outside a check: connects `imap` (fresh, the caller's) for an
// IMAP account; any other account needs no connection (true at once). A
// failure is logged and forgets the cached password.
bool ConnectImapAccount(const TMailAccount& account, const ImapAccountLogin& login, ImapComponents& imap);

} // namespace zora
