#pragma once
// The first step of an IMAP account's full synchronisation: local changes
// mirrored onto the server. A mail moved locally from the folder of one
// mailbox into that of another is copied there and flagged \Deleted where it
// was; a mail filed locally into the folder of a mailbox is appended to it,
// \Seen unless it is unread. A record is marked done (SyncState 0) only once
// the server confirmed its change, and gets the key its message has there
// now; a change the server refused is logged and tried again at the next
// check.

#include <map>
#include <string>
#include <vector>

namespace zora {

class ChkMThread;
struct ImapComponents;
struct TMailAccount;

// Messages flagged \Deleted by the upload that wait for the EXPUNGE of their
// mailbox's walk (a server without UID EXPUNGE), by mailbox.
using ImapFlaggedMessages = std::map<std::string, std::vector<std::string>>;

// Check thread, connected, with ImapFolderList holding the account's
// mailboxes. Returns whether the index changed (it was saved then). A stop
// ends it at the next change; a broken connection throws.
bool ImapUploadChanges(ChkMThread& run, ImapComponents& imap, const TMailAccount& account,
                       ImapFlaggedMessages& flagged);

} // namespace zora
