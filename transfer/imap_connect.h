#pragma once
// Connecting an IMAP account: for a check, with the list of its mailboxes;
// and for the main window's upload command, outside any check.

#include <memory>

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

// Main thread. Makes `imap` anew and connects it for an IMAP account, asking
// for a password the account does not keep; any other account needs no
// connection (true at once). A failure is logged and forgets the cached
// password.
bool ConnectImapAccount(const TMailAccount& account, PasswordPrompt& prompt,
                        std::unique_ptr<ImapComponents>& imap);

} // namespace zora
