#pragma once
// The main thread's side of the hand-over of newly stored mails: the poll
// takes every complete record waiting in PendingListRows at once.

#include "mainwindow/message_rows.h"

#include <vector>

namespace zora {

// Removes every whole record (11 lines) from the front of PendingListRows,
// under ListRowsLock, and returns the rows of those whose folder is `folder`;
// the others are dropped (the next fill of their folder shows them), and so
// is a record that does not read.
std::vector<MessageRow> TakePendingRows(const std::string& folder);

// The fill's rows of `folder` (BuildMessageRows), with every waiting record
// dropped and MessageListRefilled set, all in one hold of MailHeadLock: a
// mail that a saver indexes meanwhile is either listed here or queued after.
std::vector<MessageRow> RefillMessageRows(const std::string& folder, const std::string& searchText);

} // namespace zora
