/*
 * Defines the main window's shared state with its start values, plus the counter that spaces out
 * redraws during a drag.
 */
#include "mainwindow/mainwindow_globals.h"

namespace zora {

int LastSelectedRow = -1;
std::string SelectedMailId;
int SelectedRowIndex = -1;
int ActiveViewerIndex = -1;
int SelectionsSinceShow = 0;
bool ShowingInboxFolder = false;
bool ShowingSentFolder = false;
int SortColumn = 5;
int LastSortColumn = -1;
bool SortToggle = true;
bool CloseDeferred = false;
int CurrentLayout = 10;
std::string ApplicationFontName;
int TickerTick = 0;
std::size_t TickerEntryIndex = 0;
std::size_t TickerCharPos = 1;
bool PreviewRestoreGuard = false;
int ListScrollOrigin = -1;
int SavedListPanelHeight = 152;
int DragOverCount = 0;
TMailFile CurrentMail;
bool PrintPending = false;
// Calling it while empty throws std::bad_function_call, so test it first.
std::function<void(const MessageRowFields&)> HandleReceiptRequest;

bool CountDragOver() {
    // Calls 1 to 40 return false; the 41st resets the count and returns true.
    if (++DragOverCount <= 40) return false;
    DragOverCount = 0;
    return true;
}

} // namespace zora
