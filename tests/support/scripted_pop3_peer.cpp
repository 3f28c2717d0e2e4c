/*
 * Plays a POP3 server on loopback whose answers come from a table keyed by command word. The
 * constructor opens the port and starts Serve(), which greets each client, cuts the incoming bytes
 * into lines and answers them in order, one session at a time. Replies are sent exactly as given,
 * so each must bring its own line ends.
 */
#include "tests/support/scripted_pop3_peer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zora::test {

namespace {

void SendAll(int fd, const std::string& text) {
    // send() may take only part of the text, so the loop goes on from where it stopped.
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

ScriptedPop3Peer::ScriptedPop3Peer(std::map<std::string, std::string> replies,
                                   std::function<void(const std::string&)> onCommand)
    : replies_(std::move(replies)), onCommand_(std::move(onCommand)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

// The shutdown wakes a blocked accept() with an error, which ends Serve(). A session still open
// holds up the join until it ends.
ScriptedPop3Peer::~ScriptedPop3Peer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
}

void ScriptedPop3Peer::Serve() {
    for (;;) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        SendAll(fd, "+OK scripted\r\n");
        std::string pending;
        char buffer[4096];
        bool open = true;
        while (open) {
            pollfd p{fd, POLLIN, 0};
            // Ten seconds without input end the session.
            if (::poll(&p, 1, 10000) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                // "STAT\r\nRETR 1\r\n" has its first line end at 4 and its first space at 10, so
                // the smaller one gives "STAT" and the space of the next command does no harm.
                std::string word = pending.substr(0, std::min(end, pending.find(' ')));
                pending.erase(0, end + 2);
                std::transform(word.begin(), word.end(), word.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                // Runs on the serving thread before the reply is sent. The word is in upper case
                // by now, so the keys of replies_ must be too.
                if (onCommand_) onCommand_(word);
                if (word == "QUIT") {
                    SendAll(fd, "+OK bye\r\n");
                    open = false;
                    break;
                }
                const auto reply = replies_.find(word);
                SendAll(fd, reply == replies_.end() ? "-ERR not scripted\r\n" : reply->second);
            }
        }
        ::close(fd);
    }
}

} // namespace zora::test
