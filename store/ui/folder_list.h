#pragma once
// The folder paths for the windows' folder boxes.

#include <QStringList>

namespace zora {

// Every folder path of the folder settings, sorted.
QStringList FillFolderList();

} // namespace zora
