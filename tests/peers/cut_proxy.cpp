// Test tool: forwards TCP sessions on loopback to a target and cuts them after
// a chosen number of bytes per direction, optionally sending a fixed reply to
// the client at the cut. Prints the port it listens on (on 127.0.0.1), then
// serves until killed, until its parent goes, or for ten minutes at most.
//
//   cut_proxy --target HOST:PORT [--cut-client N] [--cut-server N]
//             [--reply TEXT] [--cut-sessions K] [--reset]
//
// --cut-client N   pass N bytes from client to server, then cut
// --cut-server N   pass N bytes from server to client, then cut
// --reply TEXT     sent to the client at the cut (\r, \n, \t, \\ and \xHH understood)
// --cut-sessions K cut only the first K sessions; later ones pass untouched
// --reset          end the client's connection with a reset instead of a close,
//                  once the bytes passed have reached the client
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct Options {
    std::string targetHost;
    std::string targetPort;
    long long cutClient = -1; // -1: never
    long long cutServer = -1;
    std::optional<std::string> reply;
    long long cutSessions = -1; // -1: all
    bool reset = false;
};

constexpr int kMaxSeconds = 600;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "cut_proxy: %s\n", message.c_str());
    std::exit(2);
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (c == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

long long Number(const char* text, const char* option) {
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0) Fail(std::string("bad number for ") + option);
    return value;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--reset") {
            o.reset = true;
            continue;
        }
        if (i + 1 == argc) Fail("missing value for " + arg);
        const char* value = argv[++i];
        if (arg == "--target") {
            std::string t = value;
            size_t colon = t.rfind(':');
            if (colon == std::string::npos || colon == 0) Fail("--target wants HOST:PORT");
            o.targetHost = t.substr(0, colon);
            o.targetPort = t.substr(colon + 1);
        } else if (arg == "--cut-client")
            o.cutClient = Number(value, "--cut-client");
        else if (arg == "--cut-server")
            o.cutServer = Number(value, "--cut-server");
        else if (arg == "--reply")
            o.reply = Unescape(value);
        else if (arg == "--cut-sessions")
            o.cutSessions = Number(value, "--cut-sessions");
        else
            Fail("unknown option " + arg);
    }
    if (o.targetHost.empty()) Fail("--target HOST:PORT is required");
    return o;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int ConnectTarget(const Options& o) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(o.targetHost.c_str(), o.targetPort.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// One forwarded session. Only the server-to-client pump writes to the client,
// so a reply at the cut never interleaves with forwarded bytes.
struct Session {
    int client;
    int server;
    std::atomic<bool> cutRequested{false};
    Session(int c, int s) : client(c), server(s) {}
    ~Session() {
        ::close(client);
        ::close(server);
    }
};

void PumpClientToServer(std::shared_ptr<Session> s, long long limit) {
    char buf[16384];
    long long passed = 0;
    for (;;) {
        if (limit >= 0 && passed >= limit) {
            s->cutRequested = true;
            ::shutdown(s->server, SHUT_RDWR); // wakes the other pump, which ends the session
            return;
        }
        size_t want = sizeof buf;
        if (limit >= 0)
            want = static_cast<size_t>(std::min<long long>(static_cast<long long>(want), limit - passed));
        ssize_t n = ::recv(s->client, buf, want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::shutdown(s->server, SHUT_WR); // pass the client's end on
            return;
        }
        if (!WriteAll(s->server, buf, static_cast<size_t>(n))) {
            ::shutdown(s->server, SHUT_RDWR);
            return;
        }
        passed += n;
    }
}

void EndClient(Session& s, const Options& o) {
    if (o.reply) WriteAll(s.client, o.reply->data(), o.reply->size());
    if (o.reset) {
        // A reset drops what the client has not yet taken in; the bytes
        // passed are to reach it first, as they would have had it kept up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int unsent = 0;
        while (::ioctl(s.client, SIOCOUTQ, &unsent) == 0 && unsent > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        linger l{1, 0}; // the close in ~Session then sends a reset
        ::setsockopt(s.client, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::shutdown(s.client, SHUT_RD);
    } else {
        ::shutdown(s.client, SHUT_RDWR);
    }
}

void PumpServerToClient(std::shared_ptr<Session> s, long long limit, const Options& o) {
    char buf[16384];
    long long passed = 0;
    for (;;) {
        if (limit >= 0 && passed >= limit) break;
        size_t want = sizeof buf;
        if (limit >= 0)
            want = static_cast<size_t>(std::min<long long>(static_cast<long long>(want), limit - passed));
        ssize_t n = ::recv(s->server, buf, want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (s->cutRequested) break;
            ::shutdown(s->client, SHUT_WR); // the server ended the session itself
            return;
        }
        if (!WriteAll(s->client, buf, static_cast<size_t>(n))) {
            ::shutdown(s->server, SHUT_RDWR);
            return;
        }
        passed += n;
    }
    ::shutdown(s->server, SHUT_RDWR);
    EndClient(*s, o);
}

int Listen() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) Fail("socket failed");
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail(std::strerror(errno));
    if (::listen(fd, 64) != 0) Fail(std::strerror(errno));
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::printf("%d\n", ntohs(addr.sin_port));
    std::fflush(stdout);
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive the test that started us
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = Listen();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxSeconds);
    long long sessions = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 500) <= 0) continue;
        int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        int server = ConnectTarget(options);
        if (server < 0) {
            ::close(client);
            continue;
        }
        bool cuts = options.cutSessions < 0 || sessions < options.cutSessions;
        ++sessions;
        auto s = std::make_shared<Session>(client, server);
        std::thread(PumpClientToServer, s, cuts ? options.cutClient : -1).detach();
        std::thread(PumpServerToClient, s, cuts ? options.cutServer : -1, std::cref(options)).detach();
    }
    return 0;
}
