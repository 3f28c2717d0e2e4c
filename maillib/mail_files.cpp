/*
 * Creates, measures, fills and copies files for the message library. GetUniqueFilename reserves a
 * name by creating the file, and MakeTempFilename builds on it with TempFolder as its default.
 * Failures surface in two ways: the naming and size functions throw FileError, while WriteNewFile
 * and CopyFileTo return false.
 */
#include "maillib/mail_files.h"

#include "core/errors.h"
#include "maillib/file_sink.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zora {

namespace fs = std::filesystem;

// The folder is fixed at the first call, so a later change of the environment has no effect. The
// closing slash lets callers append a name directly.
const std::string& TempFolder() {
    static const std::string folder = [] {
        std::error_code ec;
        std::string path = fs::temp_directory_path(ec).string();
        if (ec || path.empty()) path = "/tmp";
        if (path.back() != '/') path += '/';
        return path;
    }();
    return folder;
}

std::string MakeTempFilename(const std::string& folder) {
    return GetUniqueFilename(folder.empty() ? TempFolder() : folder, "Indy", ".tmp");
}

std::string GetUniqueFilename(const std::string& folder, const std::string& prefix, std::string ext) {
    if (!ext.empty() && ext.front() != '.') ext.insert(0, 1, '.');
    std::error_code ec;
    std::string base = prefix;
    if (!folder.empty() && fs::is_directory(folder, ec))
        base = (folder.back() == '/' ? folder : folder + "/") + prefix;
    // The low 32 bits of a millisecond clock are just a starting point that makes collisions rare;
    // uniqueness comes from the exclusive open below.
    auto number = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count());
    constexpr int kAttempts = 1 << 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt, ++number) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(number));
        std::string candidate = base + digits + ext;
        // O_EXCL makes the check and the creation one step, and mode 0600 keeps other users out of
        // the file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // A taken name is worth another number. Other errors, such as a missing permission, end
        // the search at once.
        if (errno != EEXIST) throw FileError(FileErrorText("Cannot create file", candidate, errno));
    }
    throw FileError(FileErrorText("Cannot create file", base + "*" + ext, EEXIST));
}

std::int64_t FileSizeByName(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(FileErrorText("Cannot open file", fileName, errno));
    struct stat st {};
    const int rc = ::fstat(fd, &st);
    // errno is saved first because close may overwrite it before the message is built.
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw FileError(FileErrorText("Cannot open file", fileName, err));
    return static_cast<std::int64_t>(st.st_size);
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
    FileSink sink;
    try {
        sink.CreateNew(path);
    } catch (const FileError&) {
        return false; // it exists, or cannot be made: nothing of ours to remove
    }
    // From here on the file is one this call created, so removing it on failure cannot destroy
    // someone else's. Close stands inside the try so that an error it raises also counts as a
    // failed write.
    try {
        sink.Append(bytes);
        sink.Close();
        return true;
    } catch (const FileError&) {
        ::unlink(path.c_str());
        return false;
    }
}

bool CopyFileTo(const std::string& source, const std::string& dest) {
    std::error_code ec;
    return fs::copy_file(source, dest, fs::copy_options::none, ec) && !ec;
}

} // namespace zora
