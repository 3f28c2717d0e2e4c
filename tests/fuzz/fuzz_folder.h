#pragma once
// A temporary folder for the fuzz targets that read a profile's files, made
// once per run and removed at its end, with the "/" at its end that
// UserFolder carries.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zora::fuzz {

inline const std::string& FuzzFolder() {
    // Never destroyed: the handler at exit still needs it.
    static const std::string& folder = *new std::string([] {
        std::string path = (std::filesystem::temp_directory_path() / "zora-fuzz-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(FuzzFolder(), ec);
        });
        return path + "/";
    }());
    return folder;
}

// Replaces the file of the folder with the bytes.
inline void WriteFuzzFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(FuzzFolder() + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

} // namespace zora::fuzz
