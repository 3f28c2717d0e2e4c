#pragma once
// What the message list's context menu does to the store for the selected
// rows: their priority, their read state and their server-deletion mark;
// and the sender's domain that "Visit domain" opens. Main thread; each takes
// the locks it needs, in the program's order.

#include "store/store_window.h"

#include <string>
#include <string_view>
#include <vector>

namespace zora {

// Sets the priority ("1" .. "5") of each row's index record and saves the
// index once when one changed. For each row: whether its record was found.
// Throws FileError when the index cannot be saved (the records keep the new
// priority and go with the next save).
std::vector<bool> SetRowsPriority(const std::vector<MessageRowFields>& rows, int priority);

// The rows' mails marked read (their unread marks go) or unread (a mark
// each, never two): "UnRead.dat" is saved when a mark changed. The change
// of the unread count, and the folder of the last mail whose record was
// found (empty when none was). Throws FileError when the file cannot be
// written.
struct ReadStateChange {
    long Count = 0;
    std::string LastFolder;
};
ReadStateChange MarkRowsRead(const std::vector<MessageRowFields>& rows, bool unread);

// Adds the (account, server UID) pair of each row's record to ServerDelList
// unless it is there (mark), or removes every such pair (unmark); mails
// without a server UID are passed over. "ServerDel.dat" is written first and
// the list changes only once the file holds it. The number of pairs added or
// removed. Throws FileError, the list unchanged. The records are looked up
// under MailHeadLock before UnreadLock is taken.
long MarkRowsForServerDeletion(const std::vector<MessageRowFields>& rows, bool mark);

// The domain of the sender's bare address (everything after its first "@"),
// when it is a bare host name: dot-separated labels of ASCII letters, digits
// and inner hyphens. Empty otherwise, so nothing from a forged From line can
// become a path, a scheme or a second argument.
std::string SenderDomain(std::string_view from);
bool IsBareHostName(std::string_view host);

} // namespace zora
