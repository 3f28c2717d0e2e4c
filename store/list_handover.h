#pragma once
// New mail on its way from the save threads to the main window's message
// list: PendingListRows holds one record of 11 lines per mail filed into the
// folder the list shows, guarded by ListRowsLock. The main window's poll
// timer takes the records from the top.
//   0 "T" unread / "F", 1 Priority, 2 attachment count, 3 From, 4 Subject,
//   5 Date (as the index writes it), 6 ToAddress, 7 Folder, 8 Id,
//   9 "T" answered / "F", 10 FullBlocks

#include "store/mail_records.h"

#include <cstddef>

namespace zora {

constexpr std::size_t PendingRowLines = 11;

// Appends the mail's record when its folder is the one the message list
// shows (CurrentFolder of the settings); otherwise does nothing. Any thread;
// takes ListRowsLock.
void AppendHeaderRecord(const TMailFile& mail, bool unread);

} // namespace zora
