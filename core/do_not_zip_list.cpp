/*
 * Keeps the one shared list behind ListMutex and hands out copies, so callers can read theirs
 * without the lock.
 */
#include "core/do_not_zip_list.h"

#include "core/core_globals.h"

#include <filesystem>
#include <mutex>

namespace zora {

namespace {

std::mutex ListMutex;

// Callers hold ListMutex while they use the reference.
StringList& List() {
    static StringList list = BuiltInDoNotZipList();
    return list;
}

} // namespace

StringList BuiltInDoNotZipList() {
    StringList list({".arc", ".arj", ".cab", ".gz", ".jpeg", ".jpg", ".mp3", ".mp4", ".pdf", ".rar", ".tar",
                     ".taz", ".vfc", ".wma", ".wmv", ".zip"});
    list.SetSorted(true);
    return list;
}

void LoadDoNotZipList() {
    const std::string path = UserFolder + "DoNotZip.dat";
    if (!std::filesystem::exists(path)) {
        StringList present = DoNotZipList();
        present.SaveToFile(path);
        return;
    }
    // Read and sorted outside the lock: if loading throws, the current list stays, and readers
    // wait only for the move.
    StringList loaded;
    loaded.LoadFromFile(path);
    loaded.SetSorted(true);
    const std::lock_guard lock(ListMutex);
    List() = std::move(loaded);
}

StringList DoNotZipList() {
    const std::lock_guard lock(ListMutex);
    return List();
}

} // namespace zora
