/*
 * Keeps one descriptor and reads and writes at explicit positions, so there is no shared file
 * offset to guard. Open and Close change the descriptor while holding opening_ alone, and raise
 * openings_. ClaimAppend stamps the room it hands out with that number, and WriteClaimed compares
 * it under the shared lock, so a late write cannot land in another opening.
 */
#include "store/body_file.h"

#include "core/errors.h"
#include "store/store_errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zora {

BodyFile::~BodyFile() {
    Close();
}

void BodyFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw FileError(FileErrorText("Cannot open file", path, errno));
    // Taken only after Close, which locks the same non-recursive mutex; holding it across that
    // call would deadlock.
    const std::lock_guard alone(opening_);
    fd_ = fd;
    path_ = path;
    reserved_ = 0;
    ++openings_;
}

void BodyFile::Close() {
    const std::lock_guard alone(opening_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    reserved_ = 0;
    ++openings_;
}

int BodyFile::Fd() const {
    if (fd_ < 0) throw StoreError("The mail file \"Mail.dat\" is not open");
    return fd_;
}

std::int64_t BodyFile::Size() const {
    struct stat st {};
    if (::fstat(Fd(), &st) != 0) throw FileError(FileErrorText("Cannot read the size of", path_, errno));
    return st.st_size;
}

void BodyFile::WriteAt(std::int64_t pos, std::string_view bytes) {
    Write(Fd(), pos, bytes);
}

void BodyFile::Write(int fd, std::int64_t pos, std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorText("Cannot write", path_, errno));
        }
        // pwrite may take fewer bytes than asked: 600 of 1000 written at position 500 leave 400
        // for position 1100.
        bytes.remove_prefix(static_cast<std::size_t>(n));
        pos += n;
    }
}

void BodyFile::ReadAt(std::int64_t pos, char* out, std::size_t n) const {
    const int fd = Fd();
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, pos);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorText("Cannot read", path_, errno));
        }
        // pos and n move in step, so their sum stays the end first asked for.
        if (got == 0) throw StoreError("\"Mail.dat\" ends before position " + std::to_string(pos + n));
        out += got;
        n -= static_cast<std::size_t>(got);
        pos += got;
    }
}

void BodyFile::Reserve(std::int64_t end) {
    reserved_ = std::max(reserved_, end);
}

std::int64_t BodyFile::AppendPosition() const {
    return std::max(Size(), reserved_);
}

BodyFile::Claim BodyFile::ClaimAppend(std::int64_t bytes) {
    const std::shared_lock claiming(opening_);
    // With 1000 bytes in the file, claims of 300 and 200 start at 1000 and 1300 before either is
    // written. The shared lock admits other claimers, so callers must serialise their claims.
    const Claim claim{AppendPosition(), openings_};
    reserved_ = claim.Start + bytes;
    return claim;
}

void BodyFile::WriteClaimed(const Claim& claim, std::int64_t pos, std::string_view bytes) {
    const std::shared_lock writing(opening_);
    if (claim.Opening != openings_ || fd_ < 0)
        throw StoreError("\"Mail.dat\" was closed while a mail was being written to it");
    Write(fd_, pos, bytes);
}

void BodyFile::Sync() {
    if (::fdatasync(Fd()) != 0) throw FileError(FileErrorText("Cannot flush", path_, errno));
}

} // namespace zora
