/*
 * Turns the folder settings' list into a sorted QStringList; the sort is case-sensitive, so "Z"
 * comes before "a".
 */
#include "store/ui/folder_list.h"

#include "core/string_list.h"
#include "store/folder_settings.h"

namespace zora {

QStringList FillFolderList() {
    StringList folders;
    GetFolderList(folders);
    QStringList list;
    for (const std::string& folder : folders)
        list << QString::fromStdString(folder);
    list.sort();
    return list;
}

} // namespace zora
