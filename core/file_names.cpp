/*
 * Cleans, splits and numbers file names by plain string work, and looks for or claims a free name
 * in a folder. NumberedFileName uses FileExtension to find where the number goes, and both
 * searches step through its results until one is free.
 */
#include "core/file_names.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zora {

std::string SafeFileName(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    std::erase(base, '\0');
    // all_of is true for an empty range, so an empty name ends here too. NUL bytes are erased
    // before this test, so they cannot hide a name of dots.
    if (std::all_of(base.begin(), base.end(), [](char c) { return c == '.'; })) return {};
    return base;
}

std::string WithTrailingSlash(std::string_view folder) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

std::string FileExtension(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder: "a.b/readme" has its dot at 1 and its
    // slash at 3, so it has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return std::string(name.substr(dot));
}

std::string NumberedFileName(std::string_view name, int number) {
    const std::size_t stem = name.size() - FileExtension(name).size();
    return std::string(name.substr(0, stem)) + std::to_string(number) + std::string(name.substr(stem));
}

std::string FreeFilePath(std::string_view folder, std::string_view name) {
    const std::string base = WithTrailingSlash(folder);
    std::string path = base + std::string(name);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken.
    for (int k = 0; std::filesystem::exists(std::filesystem::symlink_status(path, ec)); ++k) {
        path = base + NumberedFileName(name, k);
    }
    return path;
}

std::string CreateFreeFile(std::string_view folder, std::string_view name, bool plainFirst) {
    const std::string base = WithTrailingSlash(folder);
    // -1 stands for the plain name; numbering starts at 0.
    for (int k = plainFirst ? -1 : 0;; ++k) {
        const std::string path = base + (k < 0 ? std::string(name) : NumberedFileName(name, k));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name moves on to the next number; an error such as a missing folder would
        // repeat without end.
        if (errno != EEXIST) throw FileError(FileErrorText("Cannot create file", path, errno));
    }
}

} // namespace zora
