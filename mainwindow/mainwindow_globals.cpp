#include "mainwindow/mainwindow_globals.h"

namespace zora {

int LastSelectedRow = -1;
std::string SelectedMailId;
int SelectedRowIndex = -1;
int ActiveViewerIndex = -1;
int SelectionsSinceShow = 0;
int SortColumn = 5;
int LastSortColumn = -1;
bool SortToggle = true;
bool CloseDeferred = false;
int CurrentLayout = 10;
std::string ApplicationFontName;

} // namespace zora
