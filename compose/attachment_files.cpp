/*
 * Sums, checks and copies files named by path, keeping nothing between calls, so an answer holds
 * only for the moment it was asked. The size total skips what cannot be measured, whereas the
 * access check stops at the first file that fails. The picture copy settles its name by comparing
 * contents and writes only when no earlier copy matches.
 */
#include "compose/attachment_files.h"

#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/file_names.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zora {

namespace {

// Numbered names tried before giving up on a folder full of namesakes.
constexpr int kMaxPictureNumber = 10000;

// O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the S_ISREG test then turns
// it down. The shared lock is only a probe and goes with the close.
bool CanReadNow(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Linux has no sharing modes; a program that holds the file under an
    // exclusive lock is the nearest to one that has it open "without sharing".
    if (ok && ::flock(fd, LOCK_SH | LOCK_NB) != 0) ok = errno != EWOULDBLOCK;
    ::close(fd);
    return ok;
}

} // namespace

std::string AttachmentSizeText(const std::vector<std::string>& paths) {
    std::int64_t sum = 0;
    for (const std::string& path : paths) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec) sum += static_cast<std::int64_t>(size);
    }
    if (sum == 0) return {};
    // Bytes are added up before the division: two files of 600 bytes give 1kb, a single one gives
    // 0kb.
    return " (" + std::to_string(sum / 1024) + "kb)";
}

std::optional<std::string> FirstInaccessibleFile(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (!CanReadNow(path)) return path;
    return std::nullopt;
}

std::string CopyPictureIntoFolder(const std::string& picture, const std::string& folder) {
    const std::string bytes = ReadFileToString(picture);
    const std::string name = SafeFileName(std::filesystem::path(picture).filename().string());
    if (name.empty()) throw FileError("No picture file: '" + picture + "'");
    const std::string dir = WithTrailingSlash(folder);
    // -1 stands for the picture's own name; numbering starts at 0.
    for (int number = -1; number < kMaxPictureNumber; ++number) {
        const std::string path = dir + (number < 0 ? name : NumberedFileName(name, number));
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            if (std::filesystem::is_regular_file(path, ec) && ReadFileToString(path) == bytes) return path;
            continue;
        }
        WriteStringToFile(bytes, path);
        return path;
    }
    throw FileError("No free name for the picture '" + name + "' in '" + dir + "'");
}

// Only the last path part counts, so a dot in a folder name is no extension.
std::string HtmlSaveName(const std::string& name) {
    if (FileExtension(std::filesystem::path(name).filename().string()).empty()) return name + ".html";
    return name;
}

} // namespace zora
