/*
 * Gives a non-blocking socket blocking-style calls that honour a time-out and a cancel from
 * another thread. Connect, Receive and SendAll try the system call first and go through Wait only
 * when it would block; Wait polls the socket together with an eventfd that Cancel writes. The
 * cancelled flag and the eventfd are never reset, so a cancelled socket stays cancelled, even for
 * a new Connect. fd_ changes under fdMutex_, because Cancel uses it from other threads.
 */
#include "platform/tcp_socket.h"

#include "platform/deadline.h"
#include "platform/net_errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zora {

namespace {

std::string SystemText(int err) {
    return std::strerror(err);
}

} // namespace

TcpSocket::TcpSocket() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw NetError("Could not create a socket: " + SystemText(errno), errno);
}

TcpSocket::~TcpSocket() {
    Close();
    ::close(wakeFd_);
}

void TcpSocket::Cancel() {
    // Set before the wake-up, so that a woken Wait finds the flag already true.
    cancelled_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    std::lock_guard lock(fdMutex_);
    // Shuts down but does not close: the number stays valid for the owning thread. The mutex keeps
    // Close from freeing it in between, when the system could give it to another file.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void TcpSocket::Close() {
    std::lock_guard lock(fdMutex_);
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

void TcpSocket::ThrowIfCancelled() const {
    if (cancelled_) throw NetCancelled("The connection was cancelled.");
}

// True also for an error or hang-up on the socket; the caller's next system call then reports it.
// With fd_ at -1 poll skips that entry, so only a time-out or a cancel ends the wait.
bool TcpSocket::Wait(short events, int timeoutMs) {
    ThrowIfCancelled();
    Deadline deadline(timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
        const int n = ::poll(fds, 2, deadline.RemainingMs());
        if (n < 0) {
            // Polls again with what is left of the time, not the full time-out.
            if (errno == EINTR) continue;
            throw NetError("Waiting on the connection failed: " + SystemText(errno), errno);
        }
        // Comes before the results are read, so a cancel wins over a time-out or a ready socket.
        ThrowIfCancelled();
        if (n == 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

bool TcpSocket::WaitReadable(int timeoutMs) {
    return Wait(POLLIN, timeoutMs);
}
bool TcpSocket::WaitWritable(int timeoutMs) {
    return Wait(POLLOUT, timeoutMs);
}

void TcpSocket::Connect(const std::string& host, int port, TIdIPVersion version, int timeoutMs) {
    ThrowIfCancelled();
    Close();
    // An IPv6 literal is bracketed to set its colons apart from the port: "::1" and 993 give
    // "[::1]:993".
    peerName_ = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    if (port < 1 || port > 65535)
        throw NetError("Could not connect to " + peerName_ + ": the port is not valid.");
    Deadline deadline(timeoutMs);

    addrinfo hints{};
    hints.ai_family = version == Id_IPv6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        throw NetError("Could not resolve the host name \"" + host + "\" (" +
                       (version == Id_IPv6 ? "IPv6" : "IPv4") + "): " + ::gai_strerror(rc));
    }
    // Frees the address list on each way out of the loop below, by return or by throw.
    struct Release {
        addrinfo* list;
        ~Release() { ::freeaddrinfo(list); }
    } release{found};

    int lastError = 0;
    for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        const int fd =
            ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        {
            // Stored before connecting, so that Cancel can already shut down a connection attempt
            // under way.
            std::lock_guard lock(fdMutex_);
            fd_ = fd;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return;
        if (errno != EINPROGRESS) {
            lastError = errno;
            Close();
            continue;
        }
        // All addresses share one deadline, so running out of time here ends the whole Connect
        // instead of moving on to the next address.
        if (!WaitWritable(deadline.RemainingMs())) {
            Close();
            throw NetTimeout("Connecting to " + peerName_ + " timed out.");
        }
        // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        ThrowIfCancelled();
        if (err == 0) return;
        lastError = err;
        Close();
        if (deadline.Passed()) throw NetTimeout("Connecting to " + peerName_ + " timed out.");
    }
    throw NetError("Could not connect to " + peerName_ + ": " + SystemText(lastError), lastError);
}

long TcpSocket::Receive(char* buffer, std::size_t size, int timeoutMs) {
    Deadline deadline(timeoutMs);
    for (;;) {
        ThrowIfCancelled();
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n >= 0) {
            ThrowIfCancelled(); // a cancel's shutdown reads as the end
            return static_cast<long>(n);
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Saved first, as building the message may change errno.
            const int err = errno;
            throw NetError("Reading from " + peerName_ + " failed: " + SystemText(err), err);
        }
        if (!WaitReadable(deadline.RemainingMs())) return -1;
    }
}

// Collects pieces until the buffer is full: 8 bytes may come as 3 and then 5. The deadline covers
// them together, and after a throw the bytes already taken are gone from the socket.
void TcpSocket::ReceiveExact(char* buffer, std::size_t size, int timeoutMs) {
    Deadline deadline(timeoutMs);
    std::size_t have = 0;
    while (have < size) {
        const long n = Receive(buffer + have, size - have, deadline.RemainingMs());
        if (n < 0) throw NetTimeout("Reading from " + peerName_ + " timed out.");
        if (n == 0) throw NetError(peerName_ + " closed the connection unexpectedly.");
        have += static_cast<std::size_t>(n);
    }
}

// After a throw part of the bytes may already have been sent, so the call cannot simply be
// repeated. MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a signal that ends the
// process.
void TcpSocket::SendAll(std::string_view bytes, int timeoutMs) {
    Deadline deadline(timeoutMs);
    while (!bytes.empty()) {
        ThrowIfCancelled();
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            const int err = errno;
            // The shutdown done by Cancel makes send fail; this reports the cancel rather than a
            // write error.
            ThrowIfCancelled();
            throw NetError("Writing to " + peerName_ + " failed: " + SystemText(err), err);
        }
        if (!WaitWritable(deadline.RemainingMs()))
            throw NetTimeout("Writing to " + peerName_ + " timed out.");
    }
}

} // namespace zora
