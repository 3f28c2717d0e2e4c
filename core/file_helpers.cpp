#include "core/file_helpers.h"

#include "core/errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zora {

std::string FileErrorText(const std::string& what, const std::string& path, int err) {
    return what + " '" + path + "': " + std::strerror(err);
}

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports close's own error, which can carry a delayed write error.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorText("Cannot write", path, errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void SyncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return; // the rename has happened; a folder we cannot open cannot be synced either
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string ReadFileToString(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw FileError(FileErrorText("Cannot open file", path, errno));
    std::string out;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorText("Cannot read file", path, errno));
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void WriteStringToFile(std::string_view text, const std::string& path) { SafeSave(path, text); }

void SafeSave(const std::string& path, std::string_view bytes) {
    std::string tmp = path + ".new-XXXXXX";
    Fd fd(::mkostemp(tmp.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError(FileErrorText("Cannot create file", tmp, errno));
    try {
        // Keep the permissions of the file being replaced; a new file gets the usual 0644 less umask.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            ::fchmod(fd.get(), st.st_mode & 07777);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd.get(), 0666 & ~mask);
        }
        WriteAll(fd.get(), bytes, tmp);
        if (::fsync(fd.get()) != 0) throw FileError(FileErrorText("Cannot flush file", tmp, errno));
        if (fd.close() != 0) throw FileError(FileErrorText("Cannot close file", tmp, errno));
        if (::rename(tmp.c_str(), path.c_str()) != 0)
            throw FileError(FileErrorText("Cannot replace file", path, errno));
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    SyncFolderOf(path);
}

} // namespace zora
