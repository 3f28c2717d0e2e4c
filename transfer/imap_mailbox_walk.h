#pragma once
// One mailbox of an IMAP account's check: selected, its messages listed by
// UID and flags, each new one downloaded and filed into the mailbox's
// folder, what is queued deleted and expunged by UID, and, after a listing
// of every message, the account's records of messages the server no longer
// has settled.

#include "core/string_list.h"
#include "transfer/imap_upload.h"

#include <cstddef>

namespace zora {

class ChkMThread;
struct ImapComponents;

// What a walk needs beyond the run's globals.
struct ImapWalk {
    bool HeadersFirst = false;   // the preview first; vanished mails only forget their keys
    StringList Mailboxes;        // ImapFolderList as the connection made it
    ImapFlaggedMessages Flagged; // left by the upload for the walks to expunge
};

enum class ImapWalkEnd {
    Next,       // the next mailbox follows
    EndAccount, // the connection is gone: the account ends here
    Stopped,    // a stop was requested
};

// Check thread, connected: walks mailbox i of ImapFolderList, whose entry
// becomes "T" when every message of it was listed and handled, else "F" (it
// keeps its name when the preview skipped it). A command the server refuses
// outside a download throws.
ImapWalkEnd WalkImapMailbox(ChkMThread& run, ImapComponents& imap, std::size_t i, ImapWalk& walk);

} // namespace zora
