#pragma once
// The unread marks: UnreadList holds "UnRead.dat" line for line, four lines
// an unread mail: its subject, from text, date text and Id as the decoded
// index lines give them (the date written by FormatDayCount). A mail is
// unread exactly when a group with its four texts stands in the list; only
// whole groups count. The file is plain text, also when the profile has a
// password: its format keeps subjects and senders readable.
// The list is read and changed under UnreadLock, the file written under
// DataFileLock taken inside it.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <cstddef>
#include <string>

namespace zora {

constexpr std::size_t UnreadGroupLines = 4;

// Loading: replaces UnreadList with UserFolder + "UnRead.dat" (empty when
// there is no file).
void LoadUnreadList();

// Writes UnreadList to UserFolder + "UnRead.dat". The caller holds UnreadLock.
void SaveUnreadList();

// At the end of a session: writes the file when marks were added or removed
// without it, and only when it was read at this login (a list that was never
// loaded must not replace it). Takes UnreadLock.
void SaveUnreadListWhenChanged();

// True when the mail's group stands in the list; with `remove` the group goes
// and the file is written. FindUnread takes UnreadLock; FindUnreadNoLock is
// for a caller that holds it.
bool FindUnread(const std::string& subject, const std::string& from, const std::string& dateText,
                const std::string& id, bool remove);
bool FindUnreadNoLock(const std::string& subject, const std::string& from, const std::string& dateText,
                      const std::string& id, bool remove);

// Removes the first group with these four lines, without writing the file:
// for a caller that removes many and then writes once (SaveUnreadList).
// Takes UnreadLock.
bool RemoveUnreadMark(const std::string& subject, const std::string& from, const std::string& dateText,
                      const std::string& id);

// Removes, for each group of `groups` (four lines a group), the first group
// of UnreadList with its four lines, and writes the file. Takes UnreadLock.
void RemoveUnreadMarks(const StringList& groups);

// Appends the mail's group, in the form its index lines read back, and writes
// the file. Takes UnreadLock. A save thread appends the mark once the
// mail's record is in the index (or while it holds MailHeadLock): a folder
// tree rebuild in between would take a mark without its mail for stale.
void AppendUnread(const TMailFile& mail);
// The same without writing the file: for a save thread, whose check writes
// it after each account.
void AppendUnreadMark(const TMailFile& mail);

} // namespace zora
