#pragma once
// Mails leave a folder in three ways: moved to another folder, moved to the
// deleted-items folder of their account, or removed for good. The first two
// rewrite index records; the third turns the record into a tombstone, which
// keeps its server UID so that a mail check does not fetch the mail again,
// and wipes the mail's text in "Mail.dat". All three keep the folder
// counters in step and save the index. Main thread.

#include "store/mail_records.h"
#include "store/store_window.h"

#include <string>
#include <vector>

namespace zora {

// One mail to act on. It names the index record whose Id, folder, date text,
// from text, subject and to text are these; Unread only chooses how the
// counters change.
struct MailSelection {
    std::string From;
    std::string Subject;
    std::string DateText; // the date as FormatDayCount writes it
    std::string ToAddress;
    std::string Folder;
    std::string Id;
    bool Unread = false;
};
using MailSelectionList = std::vector<MailSelection>;

// The selection of rows of the message list, each marked unread as the unread
// list says. Takes UnreadLock.
MailSelectionList SelectionOfRows(const std::vector<MessageRowFields>& rows);

// Each consumes the selections whose record it found; the others stay. Where
// two selections name the same record, the record takes the last of them and
// the other waits for the next record with the same texts. Take MailHeadLock.

// Moves the mails to the target folder; a mail keeps in OrigFolder the folder
// it had before its first move. Its SyncState becomes 3 (changed locally).
void MoveSelectedMails(MailSelectionList& selection, const std::string& target);
// Moves one mail as MoveSelectedMails does, for a worker: the folder
// counters and the preview stay as they are (the caller rebuilds the tree
// when its run ends). Saves the index whether or not the record was found;
// true when it was. Takes MailHeadLock. Any thread.
bool MoveMailRecordQuietly(const MailSelection& mail, const std::string& target);
// Moves each mail to the deleted-items folder of its account, or of the
// account named like its to or from text, or else to "Deleted\".
void DeleteSelectedMails(MailSelectionList& selection);
// Removes the mails for good: their unread marks go, their records become
// tombstones, the index is saved, and then their texts in "Mail.dat" are
// overwritten with zeros (never where the file holds no copy of the mail).
// Also takes MailFileLock. Throws FileError when the index cannot be saved;
// then no text has been wiped.
void RemoveMailRecords(MailSelectionList& selection);
// Removes one mail, given by its record, for good.
void DeleteStoredMail(const TMailFile& mail);
// Deletes the rows selected in the main window's message list: for good when
// `permanent` is set or the open folder is a deleted-items folder, otherwise
// into the deleted-items folders.
void DeleteMailsFromList(bool permanent);

} // namespace zora
