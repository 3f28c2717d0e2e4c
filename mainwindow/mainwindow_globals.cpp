#include "mainwindow/mainwindow_globals.h"

namespace zora {

int LastSelectedRow = -1;
std::string SelectedMailId;

} // namespace zora
