#pragma once
// The folder counters: per folder its live mails (records that are not
// tombstones) and of those the mails that count as new there. A mail counts
// as new in folder F when it is unread, when F is a to-send folder, or when
// F counts all its mails.

#include "core/string_list.h"
#include "store/unread_marks.h"

#include <string>
#include <unordered_map>

namespace zora {

// The rule for one mail and folder. Takes SendFolderPairsLock, then
// UnreadLock, so a caller may hold MailHeadLock and MailFileLock but not
// these two.
bool CountsAsNew(const std::string& folder, bool unread);

struct FolderCounts {
    long New = 0;
    long Total = 0;
};

struct FolderCountResult {
    std::unordered_map<std::string, FolderCounts> Folders; // by folder path
    // The groups of the unread list that no live mail took: marks of mails
    // that are gone or removed. Four lines a group, as in UnreadList.
    StringList StaleUnread;
};

// One walk over the index. Each live mail is unread when a mark of `unread`
// has its subject, from text, date and Id; each mark is taken by one mail
// only. The caller holds
// MailHeadLock. Throws StoreError for a date line that does not read.
FolderCountResult CountFolderMails(const UnreadMarks& unread);

} // namespace zora
