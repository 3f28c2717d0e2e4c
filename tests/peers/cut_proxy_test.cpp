// The cutting proxy between a client and a small server of the test's own,
// so that both ends of every cut can be seen.
#include "tests/support/peers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora::test {
namespace {

// Measures how many bytes a cutting proxy lets through in each direction, and how the client's
// connection ends, with a small in-process server behind it. A test starts LocalServer, points a
// CutProxy at its port and then opens client connections to the proxy's port, one after the other.
// The client side is judged by the bytes and errno that ReadToEnd collects, the server side by
// received(), which joins the serving thread before handing out its vector. The last test puts a
// real POP3 server in the place of the local one.
void SetTimeout(int fd) {
    timeval tv{10, 0}; // no read in these tests waits longer
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

struct ReadResult {
    std::string bytes;
    int error = 0; // errno of the read that ended it; 0 for a clean end
};

// A recv of 0 is an orderly close and leaves error at 0. A negative one stores errno: ECONNRESET
// after a reset, EAGAIN when the timeout of SetTimeout runs out. Bytes that came before the error
// are kept.
ReadResult ReadToEnd(int fd) {
    ReadResult r;
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            r.bytes.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0) r.error = errno;
        return r;
    }
}

// Accepts `sessions` connections one after the other; greets each and keeps
// what it received until the other side closed.
class LocalServer {
public:
    LocalServer(std::string greeting, int sessions) : greeting_(std::move(greeting)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is still zero, so the kernel picks a free one; getsockname reads it
        // back for port_.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 8) != 0)
            throw std::runtime_error("cannot listen");
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because the thread uses listener_ at once. A client that connects before
        // accept is reached waits in the backlog.
        thread_ = std::thread([this, sessions] { Serve(sessions); });
    }
    ~LocalServer() {
        // The thread works on listener_ and received_, so it has to end before either goes away.
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    // What each session received; waits for the sessions to end.
    std::vector<std::string> received() {
        // Serve is the only writer of received_; once it has returned, the vector can be read
        // without a lock.
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    void Serve(int sessions) {
        for (int i = 0; i < sessions; ++i) {
            pollfd p{listener_, POLLIN, 0};
            // Without this limit a missing connection would block both joins for good. After it,
            // received_ holds fewer entries than sessions.
            if (::poll(&p, 1, 10000) <= 0) return;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            SetTimeout(fd);
            ::send(fd, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
            // Ends when the client's half-close comes through the proxy, or when the proxy shuts
            // this connection at a cut.
            received_.push_back(ReadToEnd(fd).bytes);
            ::close(fd);
        }
    }

    std::string greeting_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::string> received_;
};

int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect");
    }
    SetTimeout(fd);
    return fd;
}

// One session: send, half-close, read to the end.
ReadResult Session(int port, const std::string& send) {
    int fd = Connect(port);
    ::send(fd, send.data(), send.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    // The half-close lets the server's own ReadToEnd finish while this side can still receive.
    // Without it each end would wait for the other until a timeout.
    ReadResult r = ReadToEnd(fd);
    ::close(fd);
    return r;
}

const std::string kGreeting = "0123456789";

// For both limits -1 means no cut and 0 cuts before a single byte passes.
CutOptions Cut(long long client, long long server, std::optional<std::string> reply = {}) {
    CutOptions o;
    o.cutClient = client;
    o.cutServer = server;
    o.reply = std::move(reply);
    return o;
}

TEST(CutProxyTest, CutsTheServerSideAfterExactlyTheBytesAsked) {
    // The binary reply is given its length because it starts with a NUL, where a plain literal
    // would end: 1 + 1 + 5 bytes make 7.
    const struct {
        const char* name;
        CutOptions options;
        std::string client; // what the client must get
    } cases[] = {
        {"no cut", Cut(-1, -1), kGreeting},
        {"cut after 4", Cut(-1, 4), "0123"},
        {"cut after 4 with a reply", Cut(-1, 4, "-ERR broken\r\n"), "0123-ERR broken\r\n"},
        {"reply in place of the greeting", Cut(-1, 0, std::string("\x00\xff junk", 7)),
         std::string("\x00\xff junk", 7)},
        {"cut beyond the end", Cut(-1, 100), kGreeting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server(kGreeting, 1);
        CutProxy proxy(server.port(), c.options);
        ReadResult r = Session(proxy.port(), "");
        EXPECT_EQ(r.bytes, c.client);
        EXPECT_EQ(r.error, 0);
    }
}

TEST(CutProxyTest, CutsTheClientSideAfterExactlyTheBytesAsked) {
    const struct {
        const char* name;
        long long cut;
        std::string server; // what the server must get of "RETR 1\r\n"
    } cases[] = {
        {"no cut", -1, "RETR 1\r\n"},
        {"cut after 3", 3, "RET"},
        {"cut before anything", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server(kGreeting, 1);
        CutProxy proxy(server.port(), Cut(c.cut, -1));
        // The client's result is not checked: the greeting races with the cut, so it may or may
        // not arrive.
        Session(proxy.port(), "RETR 1\r\n");
        EXPECT_EQ(server.received(), std::vector<std::string>{c.server});
    }
}

TEST(CutProxyTest, CutsOnlyTheFirstSessionsWhenAsked) {
    LocalServer server(kGreeting, 3);
    // Both directions are limited to 2 bytes, but for the first session only. Later ones pass five
    // bytes up and ten down, well over either limit.
    CutOptions options = Cut(2, 2);
    options.cutSessions = 1;
    CutProxy proxy(server.port(), options);
    EXPECT_EQ(Session(proxy.port(), "").bytes, "01");
    EXPECT_EQ(Session(proxy.port(), "hello").bytes, kGreeting);
    EXPECT_EQ(Session(proxy.port(), "again").bytes, kGreeting);
    EXPECT_EQ(server.received(), (std::vector<std::string>{"", "hello", "again"}));
}

TEST(CutProxyTest, ResetEndsTheClientSideWithAReset) {
    LocalServer server(kGreeting, 1);
    CutOptions options = Cut(-1, 3);
    options.reset = true;
    CutProxy proxy(server.port(), options);
    int fd = Connect(proxy.port());
    ReadResult r = ReadToEnd(fd);
    ::close(fd);
    EXPECT_EQ(r.bytes, "012");
    // The proxy waits for its send queue to drain before it closes with zero linger, so the three
    // bytes come first and the next recv fails.
    EXPECT_EQ(r.error, ECONNRESET);
}

TEST(CutProxyTest, CutsARealServerInTheMiddleOfAReply) {
    // dovecot's POP3 greeting starts with "+OK "; a client sees that much, then the end.
    CutProxy proxy(PeerPort("POP3_PORT"), Cut(-1, 4));
    int fd = Connect(proxy.port());
    ReadResult r = ReadToEnd(fd);
    ::close(fd);
    EXPECT_EQ(r.bytes, "+OK ");
}

} // namespace
} // namespace zora::test
