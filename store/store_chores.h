#pragma once
// The store's chores at start-up: the run counter, the folders' age rules
// (move after days, delete after days) and the emptying of the accounts'
// trash, spam and outgoing folders. `today` is the day count of now (the
// tests hand in their own clock). Main thread, before any worker runs.

#include "core/string_list.h"

#include <functional>
#include <string>

namespace zora {

// Adds one to "RunCounter.dat" ("0" when missing or empty). DonationReminderDue
// is set on every 99th start unless a donation was made, and cleared on the
// others; above 100 `askOptimise` is asked (it runs the optimisation on yes)
// and the count starts again at 0. Returns the count saved.
long CountProgramStart(const std::function<void()>& askOptimise);

// A "Donation.dat" (any content) in the program folder: the donation
// reminder never shows.
bool DonationMade();

// Every live mail more whole days older than its folder's move limit goes to
// the folder's move target (its first folder kept in OrigFolder, SyncState 3);
// a mail moved on into a folder with its own rule moves again when old
// enough for it, but never back into a folder it left in this run. Saves the
// index. Returns the number of moves. Takes MailHeadLock.
long ApplyFolderAgeRules(double today);

// Removes for good every live mail older than its folder's delete limit.
// Returns the number removed.
long ExpireFolderMails(double today);

// Removes for good every live mail whose folder is an entry of `folders`;
// their tombstones keep the server UIDs. Returns the number removed.
long EmptyFolders(const StringList& folders);
// Over DeletedFoldersList, SpamFoldersList and OutgoingFoldersList.
long EmptyDeletedFolders();
long EmptyAccountFoldersB();
long EmptyAccountFoldersA();

} // namespace zora
