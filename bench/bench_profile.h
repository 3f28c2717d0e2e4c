#pragma once
// A profile folder of its own for a benchmark, emptied for every run.

#include "core/core_globals.h"

#include <filesystem>
#include <string>

namespace zora::bench {

inline std::string Profile(const char* name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (std::string("zora-bench-") + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    UserFolder = dir.string() + "/";
    return UserFolder;
}

} // namespace zora::bench
