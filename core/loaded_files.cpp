/*
 * Keeps one process-wide set of file names, compared as exact text; marking a name twice changes
 * nothing.
 */
#include "core/loaded_files.h"

#include <set>
#include <string>

namespace zora {

namespace {

std::set<std::string, std::less<>>& Loaded() {
    static std::set<std::string, std::less<>> loaded;
    return loaded;
}

} // namespace

void ForgetLoadedFiles() {
    Loaded().clear();
}

void MarkFileLoaded(std::string_view name) {
    Loaded().emplace(name);
}

bool FileLoaded(std::string_view name) {
    // The transparent std::less<> lets find compare the string_view without building a string.
    return Loaded().find(name) != Loaded().end();
}

} // namespace zora
