#pragma once
// What a mail check decides for each message on a server: is it new, and is
// it to be deleted there. ServerDelList holds "ServerDel.dat" line for line:
// pairs of an account name and the server UID of a message that the user
// asked to delete on the server. Read and changed under UnreadLock.
//
// The deletion lists receive message numbers on the server as decimal text;
// a number may be added more than once in a run (the checks remove duplicate
// lines before they delete).

#include "core/string_list.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

// Loading: replaces ServerDelList with UserFolder + "ServerDel.dat"; a list
// of an odd number of lines is damaged and loads empty, so that no message is
// deleted on a server by a pairing that may be shifted.
void LoadServerDelList();

// The pending deletions of the old account become the new one's; the file is
// saved when one changed. Takes UnreadLock.
void RenameAccountInServerDelList(const std::string& oldName, const std::string& newName);

// For a message of an IMAP4 folder: adds its number to the deletion list for
// each pending deletion of its UID under the account (the pairs then go), when
// its stored copy is older than the day limit (-1 off), and, with the
// account's DeleteFromServer, when the stored mail lies in a deleted-items
// folder or was removed. Unless the server flags the message deleted or the
// record waits for a local change to be mirrored (SyncState 3), the
// matching record's SyncState becomes 1. True when no record of the account
// holds the UID (the message is to be downloaded) and no damaged lines of the
// index hold it either; false for a message the server flags deleted. A
// record whose date line does not read is known but never too old.
bool CollectServerDeletions(const std::string& uid, const TMailAccount& account, int messageNumber,
                            StringList& deletions, int dayLimit, bool flaggedDeleted);
// The same for a POP3 message, which has no flags.
bool CollectServerDeletions2(const std::string& uid, const TMailAccount& account, int messageNumber,
                             StringList& deletions, int dayLimit);

// True when the UID is known only from damaged lines of the index, which no
// record holds: the mail may be stored, so it is neither
// downloaded again nor, as a known mail, deleted on the server.
bool HiddenByIndexDamage(const std::string& uid, const std::string& accountName);

// For the server preview: true when no record of the account is the mail with
// this Message-ID, from text and date (equal to the millisecond, or damaged).
bool IsUnknownMail(const std::string& messageId, const std::string& from, const std::string& accountName,
                   double date);
// For the httpmail check: the same test, which also adds the message number
// when the date is older than the day limit and, with the account's
// DeleteFromServer, when the stored mail lies in a deleted-items folder or
// was removed.
bool IsUnknownMail2(const std::string& messageId, const std::string& from, const std::string& accountName,
                    double date, const TMailAccount& account, int messageNumber, StringList& deletions,
                    int dayLimit);

} // namespace zora
