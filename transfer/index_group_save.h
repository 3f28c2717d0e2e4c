#pragma once
// Filed mails reach "MailHead.dat" in groups. Saving the whole index after
// every mail made each mail cost more the bigger the store grew; instead one
// safe save covers every record added since the last one. While an account's
// mails are being filed, the save threads save at most once an
// IndexGroupInterval (not at all when the index is to be saved once per
// account); the account's end saves the rest. A mail whose record is not on
// the disk yet is not deleted on the server, so after a crash the next check
// downloads it again and files it once.

#include <chrono>

namespace zora {

// The least time between two saves of filed mails during an account.
extern std::chrono::steady_clock::duration IndexGroupInterval;

// Under MailHeadLock, right after the record of a filed mail was added.
void NoteUnsavedRecord();

// Holding no lock: saves the index when records wait for it, saves during
// the account are wanted, and the interval since the last save is over. A
// save thread that finds another one saving leaves it to that one and the
// next. A failure is logged; the records wait for the next save.
void SaveIndexGroupWhenDue();

// Saves the index now: every record added so far counts as saved. Throws as
// SafeSaveMailHead; the records then still wait.
void SaveIndexGroup();

// Check thread, before messages are deleted on the server: true when
// "MailHead.dat" holds the index as it stands, with every mail downloaded
// so far, so that after a crash a mail is downloaded again, never lost.
// The account's save may have done it just now (savedJustNow); otherwise
// the index is saved here. A failed save is logged.
bool IndexOnDiskForDeletions(bool savedJustNow);

} // namespace zora
