/*
 * Writes byte runs to a file through a descriptor that is -1 whenever no file is open; opening a
 * second file closes the first.
 */
#include "maillib/file_sink.h"

#include "core/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zora {

FileSink::~FileSink() {
    // An error from this close goes unreported, so callers that need to know call Close first.
    if (fd_ >= 0) ::close(fd_);
}

void FileSink::OpenExisting(const std::string& path) {
    if (fd_ >= 0) Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) throw FileError(FileErrorText("Cannot open file", path, errno));
    path_ = path;
}

void FileSink::CreateNew(const std::string& path) {
    if (fd_ >= 0) Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) throw FileError(FileErrorText("Cannot create file", path, errno));
    path_ = path;
}

void FileSink::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorText("Cannot write", path_, errno));
        }
        // write may take fewer bytes than offered; the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileSink::Close() {
    if (fd_ < 0) return;
    const int rc = ::close(fd_);
    // Cleared before the throw, so the destructor does not close the descriptor twice.
    fd_ = -1;
    if (rc != 0) throw FileError(FileErrorText("Cannot write", path_, errno));
}

} // namespace zora
