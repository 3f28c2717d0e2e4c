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

// Drops every waiting record: a fill shows them already.
void ClearPendingRows();

} // namespace zora
