#pragma once
// Process-wide state of the main window. Main thread only.

#include "store/mail_records.h"
#include "store/store_window.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zora {

// The message-list row that next/previous-mail navigation starts from; -1 for none.
extern int LastSelectedRow;
// The Id of the mail selected in the message list; empty for none.
extern std::string SelectedMailId;
// The row of SelectedMailId when it was selected.
extern int SelectedRowIndex;

// The viewer window in which Space last asked for the next or previous mail; -1 for none.
extern int ActiveViewerIndex;
// Rows newly selected in the message list.
extern int SelectionsSinceShow;

// The message list shows some account's incoming folder (its rows take the
// colours kept to incoming folders), or a sent or to-send folder.
extern bool ShowingInboxFolder;
extern bool ShowingSentFolder;

// The message list's sort: the column, the one clicked before, and whether
// texts ascend (images then descend). Kept in "WindowProperties.dat".
extern int SortColumn;
extern int LastSortColumn;
extern bool SortToggle;

// The arrangement of the main window's panes, 1 to 11.
extern int CurrentLayout;
// The font family of the program's windows; empty for the system's.
extern std::string ApplicationFontName;

// A close waits for the running workers; the next close query does not defer again.
extern bool CloseDeferred;

// The new-mail ticker's marquee: 20 ms ticks counted up to the next step, the
// first line of the entry being scrolled, and the 1-based character of its
// text that is shown first.
extern int TickerTick;
extern std::size_t TickerEntryIndex;
extern std::size_t TickerCharPos;

// Layouts 9 and 10: true for a second after the preview pane was brought
// back; the list's vertical scroll origin last seen (-1 unknown); the list
// pane's height before it grew over the preview.
extern bool PreviewRestoreGuard;
extern int ListScrollOrigin;
extern int SavedListPanelHeight;

// Drag events over the main window's panes and the search window since the
// last repaint of one of them.
extern int DragOverCount;
// Counts one drag event; true when the count passed 40 and starts again:
// the window under the drag is then to be redrawn whole.
bool CountDragOver();

// The mail shown in the preview pane (a copy of its index record).
extern TMailFile CurrentMail;
// The print command waits for the preview's page: printed once it has loaded.
extern bool PrintPending;

// A mail the user opened on purpose (a double click, Enter, or Timer2 marking
// it read): its read-receipt request is answered here. Never called for the
// automatic preview of a row passed in the list. Empty until receipts are sent.
extern std::function<void(const MessageRowFields& mail)> HandleReceiptRequest;

} // namespace zora
