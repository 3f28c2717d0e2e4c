#include "core/file_helpers.h"

#include "core/errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zora {

std::string FileErrorText(const std::string& what, const std::string& path, int err) {
    return what + " '" + path + "': " + std::strerror(err);
}

namespace {

// Large blocks keep a copy of a big body file to few system calls.
constexpr std::size_t kCopyBlockSize = 64 * 1024;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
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

Fd OpenForReading(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw FileError(FileErrorText("Cannot open file", path, errno));
    return fd;
}

// Reads up to size bytes; 0 at the end of the file.
std::size_t ReadSome(int fd, char* buf, std::size_t size, const std::string& path) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw FileError(FileErrorText("Cannot read file", path, errno));
    }
}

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

// The new content of a file, written beside it; it replaces the file only on
// Commit, and is removed when the object goes without a commit.
class PendingReplacement {
public:
    // A scratch file (a page shown now, rewritten at the next look) is replaced
    // whole but not flushed: losing it in a crash loses nothing.
    explicit PendingReplacement(const std::string& path, bool durable = true)
        : path_(path), tmp_(path + ".new-XXXXXX"), fd_(::mkostemp(tmp_.data(), O_CLOEXEC)),
          durable_(durable) {
        if (fd_.get() < 0) throw FileError(FileErrorText("Cannot create file", tmp_, errno));
        // Keep the permissions of the file being replaced; a new file gets the usual 0644 less umask.
        struct stat st {};
        if (::stat(path_.c_str(), &st) == 0) {
            ::fchmod(fd_.get(), st.st_mode & 07777);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd_.get(), 0666 & ~mask);
        }
    }
    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;
    ~PendingReplacement() {
        if (!committed_) ::unlink(tmp_.c_str());
    }

    void Write(std::string_view bytes) { WriteAll(fd_.get(), bytes, tmp_); }

    void Commit() {
        if (durable_ && ::fsync(fd_.get()) != 0)
            throw FileError(FileErrorText("Cannot flush file", tmp_, errno));
        if (fd_.close() != 0) throw FileError(FileErrorText("Cannot close file", tmp_, errno));
        if (::rename(tmp_.c_str(), path_.c_str()) != 0)
            throw FileError(FileErrorText("Cannot replace file", path_, errno));
        committed_ = true;
        if (durable_) SyncFolderOf(path_);
    }

private:
    std::string path_;
    std::string tmp_;
    Fd fd_;
    bool durable_;
    bool committed_ = false;
};

} // namespace

std::string ReadFileToString(const std::string& path) {
    Fd fd = OpenForReading(path);
    std::string out;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    while (const std::size_t n = ReadSome(fd.get(), buf, sizeof buf, path))
        out.append(buf, n);
    return out;
}

void WriteStringToFile(std::string_view text, const std::string& path) {
    SafeSave(path, text);
}

void SafeSave(const std::string& path, std::string_view bytes) {
    PendingReplacement file(path);
    file.Write(bytes);
    file.Commit();
}

void ReplaceScratchFile(const std::string& path, std::string_view bytes) {
    PendingReplacement file(path, false);
    file.Write(bytes);
    file.Commit();
}

void SafeSave(const std::string& path, const std::function<void(const PieceSink&)>& fill) {
    PendingReplacement file(path);
    fill([&file](std::string_view piece) { file.Write(piece); });
    file.Commit();
}

std::stringstream StringToStream(std::string_view text) {
    return std::stringstream(std::string(text), std::ios::in | std::ios::out | std::ios::binary);
}

std::int64_t FileSizeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw FileError(FileErrorText("Cannot open file", path, errno));
    if (!S_ISREG(st.st_mode)) throw FileError("Not a file '" + path + "'");
    return static_cast<std::int64_t>(st.st_size);
}

bool CopyFileBlockwise(const std::string& source, const std::string& target) {
    try {
        // The source is opened first: when it cannot be read, the target stays as it was.
        Fd in = OpenForReading(source);
        PendingReplacement out(target);
        std::string block(kCopyBlockSize, '\0');
        while (const std::size_t n = ReadSome(in.get(), block.data(), block.size(), source))
            out.Write(std::string_view(block.data(), n));
        out.Commit();
        return true;
    } catch (const FileError&) {
        return false;
    }
}

void SyncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return; // the rename has happened; a folder we cannot open cannot be synced either
    ::fsync(fd);
    ::close(fd);
}

} // namespace zora
