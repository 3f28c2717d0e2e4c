#pragma once
// What the IMAP check reads from and writes to the index. Each function takes
// MailHeadLock for its own work only: the check talks to the server between
// them, never while it holds the lock, so that the main window and the save
// threads are never kept waiting for the network.

#include "store/mail_records.h"
#include "transfer/imap_keys.h"

#include <string>
#include <vector>

namespace zora {

class StringList;

// A mail of the account changed locally (SyncState 3): moved from the folder
// of the mailbox its key names (Key set), or filed into a folder of the
// account without coming from the server (Key empty).
struct ImapLocalChange {
    TMailFile Record;     // as it was read
    std::string DateText; // its date line, as the unread list keeps it
};

std::vector<ImapLocalChange> LocalImapChanges(const std::string& accountName);

// The change is on the server (or needs nothing there): the record, when it
// still is as it was read, gets the key the message has now (none: it keeps
// its own) and, unless it was moved again meanwhile, SyncState 0 and no
// original folder. A record moved again keeps SyncState 3 for the next check.
void SettleLocalImapChange(const ImapLocalChange& change, const std::string& newKey);

// A mail of the mailbox whose key names no message the server has now: one
// waiting for its UID, or one of a former UIDVALIDITY.
struct ImapWaitingMail {
    std::string Key;
    std::string Id;        // the record's Id line
    std::string MessageId; // the Message-ID in it
};
std::vector<ImapWaitingMail> WaitingImapMails(const std::string& accountName, const std::string& mailbox,
                                              const std::string& uidValidity);

// Whether a record of the account holds the key.
bool ImapKeyKnown(const std::string& accountName, const std::string& key);
// The record holding oldKey with the Id line gets newKey.
void RekeyImapMail(const std::string& accountName, const ImapWaitingMail& mail, const std::string& newKey);

// The messages were expunged on the server by this check: their records keep
// their local copies, which are no longer mirrored.
void ForgetImapKeys(const std::string& accountName, const std::vector<std::string>& keys);

// After a complete listing of the mailbox: every record of the account whose
// key names the mailbox and that the listing did not show (SyncState 0).
// One whose key is of another UIDVALIDITY, or still waits, only forgets its
// key: that alone tells nothing of its message. One that lies in the folder
// of a mailbox of the account (`mailboxes`) has vanished from the server:
// with moveVanished it goes to the account's deleted-items folder, as a
// tombstone when the option "Remove mails deleted on IMAP" is on, else it
// only forgets its key, as does one that the user keeps elsewhere. Returns
// whether a record changed.
bool SettleVanishedImapMails(const TMailAccount& account, const std::string& mailbox,
                             const std::string& uidValidity, const StringList& mailboxes, char separator,
                             bool moveVanished);

} // namespace zora
