/*
 * Reads a SOCKS connect request from a loopback client, notes it, connects to the wanted target
 * and then copies bytes both ways until one side closes. One thread does all this, so further
 * clients wait in the listen queue. The mutex guards requests_, which that thread fills and the
 * test reads, and stopFd_ wakes the thread's polls when the object goes.
 */
#include "tests/support/socks4_peer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zora::test {

namespace {

// Reads up to and including a NUL, at most 255 bytes; false on a close.
bool ReadString(int fd, std::string& out) {
    // Reads byte by byte so that nothing behind the NUL is taken from the socket. A text of 255
    // bytes still passes; a 256th byte other than NUL makes it fail.
    out.clear();
    char c;
    while (out.size() < 256) {
        if (::recv(fd, &c, 1, 0) != 1) return false;
        if (c == '\0') return true;
        out += c;
    }
    return false;
}

// TCP may deliver fewer bytes than asked for, so this reads on until the buffer is full.
bool ReadExact(int fd, char* buffer, std::size_t size) {
    std::size_t have = 0;
    while (have < size) {
        const ssize_t n = ::recv(fd, buffer + have, size - have, 0);
        if (n <= 0) return false;
        have += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Socks4Peer::Socks4Peer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one and getsockname tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("Socks4Peer: cannot listen");
    port_ = ntohs(addr.sin_port);
    // Must exist before the thread starts, as Run polls it at once.
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Run(); });
}

Socks4Peer::~Socks4Peer() {
    // An eventfd takes writes of eight bytes. Nobody reads the value back, so it stays readable
    // for the poll in Serve and then for the one in Run.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(stopFd_, &one, sizeof one);
    // The thread uses both descriptors, so they are closed only after it ended.
    thread_.join();
    ::close(listenFd_);
    ::close(stopFd_);
}

std::vector<std::string> Socks4Peer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void Socks4Peer::Run() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        // Ten seconds without a new client end the thread too.
        if (::poll(fds, 2, 10000) <= 0 || fds[1].revents != 0) return;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Serve(client);
        ::close(client);
    }
}

void Socks4Peer::Serve(int client) {
    unsigned char head[8];
    std::string user, host;
    // Version 4 and command 1 (connect) are required; anything else is dropped without a reply or
    // a note in requests_.
    if (!ReadExact(client, reinterpret_cast<char*>(head), sizeof head) || head[0] != 4 || head[1] != 1 ||
        !ReadString(client, user))
        return;
    // High byte first: 1 and 187 give 256 + 187 = 443.
    const int port = head[2] << 8 | head[3];
    const bool variantA = head[4] == 0 && head[5] == 0 && head[6] == 0 && head[7] != 0;
    if (variantA) {
        if (!ReadString(client, host)) return;
    } else {
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, head + 4, text, sizeof text);
        host = text;
    }
    {
        std::lock_guard lock(mutex_);
        // Noted before the connect, so refused targets show up in Requests() as well.
        requests_.push_back(std::string(variantA ? "4A " : "4 ") + host + ":" + std::to_string(port) + " " +
                            user);
    }

    int target = -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) == 0) {
        target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(target, found->ai_addr, found->ai_addrlen) != 0) {
            ::close(target);
            target = -1;
        }
        ::freeaddrinfo(found);
    }
    // 90 grants the request, 91 rejects it.
    const unsigned char reply[8] = {0, static_cast<unsigned char>(target >= 0 ? 90 : 91), 0, 0, 0, 0, 0, 0};
    ::send(client, reply, sizeof reply, MSG_NOSIGNAL);
    if (target < 0) return;

    char buffer[16384];
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 3, 10000) <= 0 || fds[2].revents != 0) break;
        // When both sides are ready the client goes first; the target's bytes stay in its socket
        // and the next poll reports them again. A hang-up also lands here, and recv then ends the
        // loop.
        const int from = fds[0].revents != 0 ? client : target;
        const int to = from == client ? target : client;
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0 || ::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
    }
    ::close(target);
}

} // namespace zora::test
