/*
 * Answers HTTP requests on a loopback port from a thread of its own, one connection at a time. The
 * constructor binds the port and starts Serve(), which reads up to the blank line, notes the
 * request line, picks a reply and sends it. The test's thread and Serve() share the request lines
 * and the file table under mutex_; stop_ and requests_ are atomic. The destructor raises stop_ and
 * joins the thread before it closes the listener.
 */
#include "tests/support/http_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace zora::test {

namespace {

bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

} // namespace

HttpResponder::HttpResponder(std::map<std::string, File> files) : HttpResponder(200, {}) {
    // The delegated constructor has already started the thread, so the switch to serving by path
    // happens under the lock that Serve() takes.
    std::lock_guard guard(mutex_);
    files_ = std::move(files);
    byPath_ = true;
}

HttpResponder::HttpResponder(int status, std::string body) : status_(status), body_(std::move(body)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address asks for port 0, so the kernel picks a free one and getsockname() tells which.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("HttpResponder: cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

HttpResponder::~HttpResponder() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string HttpResponder::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string HttpResponder::LastRequestLine() const {
    std::lock_guard guard(mutex_);
    return requestLines_.empty() ? std::string() : requestLines_.back();
}

std::vector<std::string> HttpResponder::RequestLines() const {
    std::lock_guard guard(mutex_);
    return requestLines_;
}

void HttpResponder::Serve() {
    std::vector<int> silent; // kept open until the end
    while (!stop_) {
        // Waiting in 50 ms slices instead of blocking in accept4() lets the loop notice stop_ soon
        // after the destructor sets it.
        if (!Readable(listener_, 50)) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos && Readable(fd, 2000)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        int status = status_;
        std::string type = "text/html", body = body_, headers;
        bool cutOff = false;
        {
            std::lock_guard guard(mutex_);
            requestLines_.push_back(line);
            if (byPath_) {
                // For "GET /news.css?v=2 HTTP/1.1" from is 4, target is "/news.css?v=2" and the
                // lookup uses "/news.css". Without a space, npos + 1 wraps to 0 and the whole line
                // is the target.
                const std::size_t from = line.find(' ') + 1;
                const std::string target = line.substr(from, line.find(' ', from) - from);
                const auto file = files_.find(target.substr(0, target.find('?')));
                status = file == files_.end() ? 404 : file->second.status;
                if (file != files_.end()) {
                    std::tie(type, body, headers) =
                        std::tuple(file->second.type, file->second.body, file->second.headers);
                    cutOff = file->second.cutOff;
                }
            }
        }
        // Counted after the line is stored and before the reply goes out, so a client holding its
        // reply finds both.
        ++requests_;
        if (status == 0) {
            silent.push_back(fd);
            continue;
        }
        // Twice the size plus one stays too long even for an empty body: 10 bytes announce 21,
        // none announce 1.
        const std::size_t length = cutOff ? 2 * body.size() + 1 : body.size();
        const std::string reply = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
                                  "\r\nContent-Length: " + std::to_string(length) + "\r\n" + headers +
                                  "Connection: close\r\n\r\n" + body;
        [[maybe_unused]] const auto sent = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    for (const int fd : silent)
        ::close(fd);
}

} // namespace zora::test
