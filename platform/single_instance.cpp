/*
 * Lets the first process of a user hold a lock and passes text from later starts to it over a
 * socket. InstanceFolder comes first throughout, since the lock file, the listening socket and the
 * path check all depend on the folder it vets. SendHandOver connects, writes the text and a NUL,
 * then waits; Accept reads up to that NUL and wraps descriptor and text in a HandOverConnection.
 * One byte from Acknowledge completes the exchange, while a bare close counts as no answer. Each
 * end compares user ids before it reads or sends text.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zora {

namespace {

constexpr int kReadPauseMs = 1000; // longest silence of a sender before it is dropped

std::runtime_error SystemError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " '" + path + "': " + std::strerror(errno));
}

// The uid comes from the kernel, not from anything the peer sends. A failed query counts as
// another user.
bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Fills the address; false when the path does not fit.
bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The closing NUL must fit too: with the 108 bytes Linux gives sun_path, a path of 107
    // characters passes and one of 108 does not.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits until the descriptor is readable; false on time-out or error.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace

std::string InstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && *runtime != '\0'
                                   ? std::string(runtime) + "/zora-mail"
                                   : "/tmp/zora-mail-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw SystemError("Cannot create", folder);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link under this name fails the directory test
    // even if it points to a proper folder.
    if (::lstat(folder.c_str(), &info) != 0) throw SystemError("Cannot inspect", folder);
    // Any permission bit for group or others is refused: 0700 & 077 is 0, but 0750 & 077 is 050.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw std::runtime_error("'" + folder + "' is not a private folder of this user");
    return folder;
}

InstanceLock::InstanceLock() {
    const std::string path = InstanceFolder() + "/instance.lock";
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock after this process has ended.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw SystemError("Cannot open", path);
    // The kernel drops the lock once the descriptor is closed, also when the process crashes, so a
    // lock file left on disk does not block the next start.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
    } else if (errno != EWOULDBLOCK) {
        // Built before the close, which may change errno. The destructor does not run when a
        // constructor throws, so the descriptor is closed by hand.
        const auto error = SystemError("Cannot lock", path);
        CloseQuietly(fd_);
        throw error;
    }
}

InstanceLock::~InstanceLock() {
    CloseQuietly(fd_);
}

HandOverConnection::HandOverConnection(HandOverConnection&& other) noexcept
    : fd_(other.fd_), text_(std::move(other.text_)) {
    // Without this the moved-from object would acknowledge and close in its destructor, before the
    // text has been acted on.
    other.fd_ = -1;
}

HandOverConnection::~HandOverConnection() {
    Acknowledge();
}

void HandOverConnection::Acknowledge() {
    if (fd_ < 0) return;
    const char done = 1;
    // The sender checks that a byte arrives, not its value. MSG_NOSIGNAL turns a sender that has
    // already gone into an error instead of a SIGPIPE.
    [[maybe_unused]] const auto sent = ::send(fd_, &done, 1, MSG_NOSIGNAL);
    CloseQuietly(fd_);
    fd_ = -1;
}

HandOverServer::HandOverServer() {
    path_ = InstanceFolder() + "/hand-over-" + std::to_string(::getpid()) + ".sock";
    sockaddr_un address{};
    if (!SocketAddress(path_, address)) throw std::runtime_error("Socket path too long: '" + path_ + "'");
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) throw SystemError("Cannot make a socket for", path_);
    ::unlink(path_.c_str()); // left by an ended process of the same number
    // The folder is private already; the mode keeps the socket so if it moves.
    const mode_t old = ::umask(0177);
    // The socket file gets 0777 & ~0177 = 0600. The mask belongs to the whole process, so it is
    // put back right after.
    const int bound = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(fd_, 8) != 0) {
        const auto error = SystemError("Cannot listen on", path_);
        CloseQuietly(fd_);
        throw error;
    }
}

HandOverServer::~HandOverServer() {
    CloseQuietly(fd_);
    ::unlink(path_.c_str());
}

std::optional<HandOverConnection> HandOverServer::Accept() {
    // The listening socket is non-blocking, so this fails at once when nobody waits. The accepted
    // one blocks, hence the poll before each recv.
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (!SameUser(fd)) {
        CloseQuietly(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        if (!WaitReadable(fd, kReadPauseMs)) break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.find('\0') != std::string::npos) {
            // The NUL can arrive in any chunk; whatever follows the first one is dropped.
            text.resize(text.find('\0'));
            return HandOverConnection(fd, std::move(text));
        }
        if (text.size() > kMaxHandOverBytes) break;
    }
    CloseQuietly(fd);
    return std::nullopt;
}

bool IsHandOverPath(std::string_view path) {
    std::string folder;
    try {
        folder = InstanceFolder() + "/";
    } catch (const std::exception&) {
        return false;
    }
    // With folder "/run/user/1000/zora-mail/", the entry "hand-over-42.sock" in it passes, while
    // the folder itself and "sub/x.sock" do not.
    if (path.size() <= folder.size() || path.substr(0, folder.size()) != folder) return false;
    const std::string_view name = path.substr(folder.size());
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

HandOverResult SendHandOver(const std::string& path, std::string_view text,
                            std::chrono::milliseconds timeout) {
    sockaddr_un address{};
    if (!IsHandOverPath(path) || !SocketAddress(path, address)) return HandOverResult::NoListener;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandOverResult::NoAnswer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Refused means a socket file that nobody listens on, ENOENT that there is no file.
        const bool nobody = errno == ECONNREFUSED || errno == ENOENT;
        CloseQuietly(fd);
        return nobody ? HandOverResult::NoListener : HandOverResult::NoAnswer;
    }
    bool done = false;
    if (SameUser(fd)) {
        std::string message(text);
        // Accept stops at the first NUL, so a NUL inside the text would cut it short there.
        message += '\0';
        std::size_t sent = 0;
        while (sent < message.size()) {
            const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        char answer = 0;
        done = sent == message.size() && WaitReadable(fd, static_cast<int>(timeout.count())) &&
               ::recv(fd, &answer, 1, 0) == 1;
    }
    CloseQuietly(fd);
    return done ? HandOverResult::Done : HandOverResult::NoAnswer;
}

} // namespace zora
