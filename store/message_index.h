#pragma once
// The message index: one record per mail in MailHeadList and
// "MailHead.dat", 24 fixed lines plus the attachment names, newest first.
// Positions are 0-based lines of MailHeadList. A caller holds MailHeadLock for
// the whole read or change: a line number is good only while it is held. The
// functions that walk, change or save take the (re-entrant) lock as well.

#include "store/mail_records.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zora {

// Lines 0 to 6 and the attachment count of the record at `first` (the
// number of names the walk found: a damaged line 19 is bounded by them);
// the other members stay as they are.
void ReadMailHeadBrief(TMailFile& record, std::size_t first);
// The other lines, and the attachment names in file order.
void ReadMailHeadRest(TMailFile& record, std::size_t first);
void ReadMailHeadRecord(TMailFile& record, std::size_t first);
// Each throws StoreError for a record cut short or a line that does not read.

// Whether ReadMailHeadRecord reads the record the walk found at `first`,
// told from its date and number lines alone: no text is decoded.
bool MailHeadRecordReads(std::size_t first);

// Inserts the record at the top and, with `save`, saves the index. The
// attachment names are written last name first; the count written is the
// list's. The record's date is rounded to the form the index keeps, so that
// the caller's copy compares equal to the stored one. Throws StoreError while
// the index is not loaded.
void AddMailRecord(TMailFile& record, bool save);

// The same in two steps, so that a caller that takes MailHeadLock itself
// holds it only for the insertion: the record's lines as the index keeps
// them (its date rounded as above), made under no lock; then, under
// MailHeadLock, their insertion at the top.
std::vector<std::string> EncodeMailRecord(TMailFile& record);
void InsertMailRecord(std::vector<std::string> encoded);

// The first record, from the top, whose Id, date, sender, subject and first
// recipient equal the arguments (exactly, case-sensitive). On a match fills
// the brief members of `record` and returns the line just after the record;
// otherwise -1. The attachment list is emptied in both cases.
long FindMailRecord(TMailFile& record, const std::string& id, const std::string& from,
                    const std::string& subject, const std::string& toAddress, double date);

// The same look-up with the date in its index form; reads every line of the
// match into `record`. Takes MailHeadLock. False, and `record` unchanged,
// when no record matches. Throws StoreError for a date text that does not read.
bool LookupMailRecord(const std::string& id, const std::string& dateText, const std::string& from,
                      const std::string& subject, const std::string& toAddress, TMailFile& record);

// Sets the answered line of the record matching the mail's Id, date, sender,
// subject and first recipient. Does not save.
void MarkAnswered(const TMailFile& record);

// Forgets the server ids of the tombstones and saves the index. Takes
// MailHeadLock.
void SaveMailHeadList();

// The safe save of the index: "Mail.dat" is flushed first, so no saved
// record can point at text that is not on the disk; then "MailHead.dat" is
// replaced atomically. MailHeadSaved is false meanwhile. Takes MailHeadLock.
// Throws FileError when the file cannot be written (the old one stays), and
// StoreError while the index is not loaded.
void SafeSaveMailHead();

// Loads UserFolder + "MailHead.dat" into MailHeadList (empty when the file is
// missing). Refuses, with StoreKeyError, an index whose first record does not
// read under the session's key; MailHeadList then stays empty and unsaveable.
// Takes MailHeadLock.
void LoadMailHeadList();

// Empties MailHeadList at logout; it cannot be saved until loaded again.
// Takes MailHeadLock.
void ClearMailHeadList();

} // namespace zora
