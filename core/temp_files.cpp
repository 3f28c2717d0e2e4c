#include "core/temp_files.h"

#include "core/core_globals.h"
#include "core/file_listing.h"

#include <array>
#include <filesystem>

namespace zora {

namespace {

namespace fs = std::filesystem;

// "OutTemp.dat" and "Outtemp.dat" are two files on a file system that minds case.
constexpr std::array<const char*, 15> kScratchFiles = {
    "Mail.html",    "Mail2.html", "Mail.rtf",       "Print.html",        "TMail.dat",
    "SMail.dat",    "Temp.dat",   "SendTemp.dat",   "IncommingTemp.dat", "OutTemp.dat",
    "MailTmpD.new", "MailP.html", "Importtemp.dat", "Outtemp.dat",       "hmtemp.dat"};

void RemoveQuietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec); // removes a link itself, not what it points to
}

} // namespace

void DeleteTempFiles(const std::string& userFolder) {
    const fs::path temp = fs::path(userFolder) / "temp";
    std::error_code ec;
    if (fs::symlink_status(temp, ec).type() == fs::file_type::directory) {
        // The listing never enters a link to a folder.
        for (const std::string& file : ListFilesRecursive(temp.string()))
            RemoveQuietly(file);
    }
    for (const char* name : kScratchFiles)
        RemoveQuietly(fs::path(userFolder) / name);
}

std::string GetUniqueHtmlFileName(std::string_view prefix) {
    for (int n = 0;; ++n) {
        std::string name = std::string(prefix) + std::to_string(n) + ".html";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(UserFolder + name, ec))) return name;
    }
}

} // namespace zora
