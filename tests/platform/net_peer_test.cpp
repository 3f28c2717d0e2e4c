// The network layer against real servers on loopback: dovecot and the SMTP
// peer over TLS, openssl s_server for old protocols, dante, microsocks and
// our SOCKS 4A peer, and silent listeners for time-outs and cancelling.

#include "platform/net_errors.h"
#include "platform/transport.h"
#include "tests/support/peers.h"
#include "tests/support/socks4_peer.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the child
// gets the test's environment.
extern char** environ;

namespace zora {
namespace {

using test::PeerPort;
using test::PeerValue;
using Clock = std::chrono::steady_clock;

// A loopback listener that lets clients connect and never says a word.
class SilentServer {
public:
    // Nothing here ever calls accept: the kernel completes connections into the listen queue by
    // itself, so a client's connect succeeds and its first read then waits.
    explicit SilentServer(int family = AF_INET) {
        fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which makes the kernel choose a free one.
        sockaddr_storage addr{};
        socklen_t len;
        if (family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            len = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&addr);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof *a;
        }
        // getsockname must come after bind, as it overwrites addr with the port that was really
        // assigned.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("SilentServer: cannot listen");
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_;
};

// A port nobody listens on.
int ClosedPort() {
    // The listener is destroyed on return, after its port number has been copied out. A connection
    // to that port is then refused.
    SilentServer gone;
    return gone.port();
}

// openssl s_server on a free loopback port for as long as the object lives.
class OpensslServer {
public:
    // Returns only once the server accepts connections, so a test can connect right after
    // construction. The extra arguments go behind the fixed ones.
    explicit OpensslServer(std::vector<std::string> extra) {
        port_ = ClosedPort();
        std::vector<std::string> args = {"openssl",
                                         "s_server",
                                         "-quiet",
                                         "-accept",
                                         "127.0.0.1:" + std::to_string(port_),
                                         "-cert",
                                         PeerValue("SERVER_CERT"),
                                         "-key",
                                         PeerValue("SERVER_KEY")};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers refer to the strings in args, so args must not change between here and the
        // spawn.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // An empty standard input keeps the server from reading the terminal or input of the test
        // run.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const std::string log = dir_.file("s_server.log");
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Actions run in the order they were added: descriptor 1 has to be the log before stderr
        // is made a copy of it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The error comes back as the return value, not through errno.
        const int rc = posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start openssl s_server");
        // The spawn returns before the server listens, so connecting is tried every 20 ms for
        // about 10 seconds.
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            TcpSocket probe;
            try {
                // A plain TCP connection is proof enough that the server listens; no TLS handshake
                // is made here.
                probe.Connect("127.0.0.1", port_, Id_IPv4, 1000);
                return;
            } catch (const NetError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        throw std::runtime_error("openssl s_server did not come up");
    }
    // Waiting after the signal reaps the child. The temporary folder with its log is a member, so
    // it goes only after this body, when the server has ended.
    ~OpensslServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    test::TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The test CA is set for plain connections too, because a connection may switch to TLS later with
// the same options. Tests that need other trust or a shorter time limit change the returned copy.
ConnectOptions Options(const std::string& host, int port, bool implicitTls = false) {
    ConnectOptions options;
    options.Host = host;
    options.Port = port;
    options.ImplicitTls = implicitTls;
    options.Tls.RootCertFile = PeerValue("CA_FILE");
    options.ConnectTimeoutMs = 10000;
    return options;
}

// Reads up to the next LF.
std::string ReadLine(Transport& t) {
    // Reading one byte at a time takes nothing beyond the line feed, so whatever follows stays for
    // the next read.
    std::string line;
    char c;
    // The cap ends the loop even if a peer sends no line feed at all.
    while (line.size() < 4096) {
        const long n = t.Receive(&c, 1, 10000);
        // Receive gives 0 when the peer has closed and a negative value when the 10 seconds for
        // this byte have run out.
        if (n <= 0) throw std::runtime_error(n == 0 ? "closed" : "timed out");
        if (c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Turns the outcome into text, so one comparison covers both success ("connected") and the exact
// message of a failure. Exceptions other than NetError pass through and fail the test.
std::string ConnectError(const ConnectOptions& options) {
    auto t = CreateSocketTransport();
    try {
        t->Connect(options);
    } catch (const NetError& e) {
        return e.what();
    }
    return "connected";
}

TEST(TcpSocket, ConnectsOverIPv4AndIPv6) {
    SilentServer v4;
    SilentServer v6(AF_INET6);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        TcpSocket s;
        EXPECT_NO_THROW(s.Connect(host, v4.port(), Id_IPv4, 5000)) << host;
    }
    TcpSocket s;
    EXPECT_NO_THROW(s.Connect("::1", v6.port(), Id_IPv6, 5000));
    try {
        // The address family is a restriction and not a hint: a literal IPv6 address under IPv4
        // already fails when the name is resolved, before any connection is tried.
        s.Connect("::1", v6.port(), Id_IPv4, 5000);
        FAIL() << "an IPv6 address under IPv4";
    } catch (const NetError& e) {
        EXPECT_NE(std::string(e.what()).find("Could not resolve the host name \"::1\" (IPv4)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(TcpSocket, ARefusedConnectionSaysWhere) {
    const int port = ClosedPort();
    TcpSocket s;
    try {
        s.Connect("127.0.0.1", port, Id_IPv4, 5000);
        FAIL() << "connected";
    } catch (const NetError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Could not connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
        // The system's error number is kept beside the text, so callers need not parse the
        // message.
        EXPECT_EQ(e.SystemError(), ECONNREFUSED);
    }
}

TEST(TcpSocket, AServerThatNeverAnswersTimesOut) {
    SilentServer server;
    TcpSocket s;
    s.Connect("127.0.0.1", server.port(), Id_IPv4, 5000);
    char c;
    const auto start = Clock::now();
    // The three calls report a time-out differently: Receive returns -1, ReceiveExact throws
    // NetTimeout and WaitReadable returns false.
    EXPECT_EQ(s.Receive(&c, 1, 300), -1);
    // The lower bound lies 20 ms under the limit of 300 ms to allow for timer rounding. It shows
    // that the call really waited.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(280));
    EXPECT_THROW(s.ReceiveExact(&c, 1, 100), NetTimeout);
    EXPECT_FALSE(s.WaitReadable(50));
}

TEST(TcpSocket, ACancelFromAnotherThreadEndsABlockedRead) {
    SilentServer server;
    TcpSocket s;
    s.Connect("127.0.0.1", server.port(), Id_IPv4, 5000);
    std::thread canceller([&] {
        // The pause gives the main thread time to block in Receive before the cancel arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s.Cancel();
    });
    const auto start = Clock::now();
    char c;
    // The limit of 30 seconds is far above the 5 allowed below, so finishing early can only be the
    // work of the cancel.
    EXPECT_THROW(s.Receive(&c, 1, 30000), NetCancelled);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // The thread holds a reference to s, so it has to end before the socket is closed or
    // destroyed.
    canceller.join();
    // A cancel stays in force: later calls on the same socket fail as well.
    EXPECT_THROW(s.SendAll("x", 1000), NetCancelled);
    s.Close(); // the owner closes
}

TEST(Tls, ImplicitTlsWithTheTestCA) {
    struct Case {
        const char* port;
        const char* greeting;
    };
    for (const Case c : {Case{"IMAPS_PORT", "* OK"}, Case{"POP3S_PORT", "+OK"}, Case{"SMTPS_PORT", "220"}}) {
        // The same certificate has to match both the host name and the bare address.
        for (const std::string& host : {PeerValue("TLS_HOST"), std::string("127.0.0.1")}) {
            SCOPED_TRACE(std::string(c.port) + " " + host);
            auto t = CreateSocketTransport();
            t->Connect(Options(host, PeerPort(c.port), true));
            EXPECT_TRUE(t->TlsActive());
            // rfind with position 0 looks only at the start, so a result of 0 means that the line
            // begins with the greeting.
            EXPECT_EQ(ReadLine(*t).rfind(c.greeting, 0), 0u);
        }
    }
}

TEST(Tls, RefusesCertificatesItCannotTrust) {
    const std::string host = PeerValue("TLS_HOST");
    struct Case {
        const char* name;
        ConnectOptions options;
        std::string error;
    };
    ConnectOptions systemRootsOnly = Options(host, PeerPort("SMTPS_PORT"), true);
    // Without the extra root file only the system's roots remain, and those do not include the
    // test CA.
    systemRootsOnly.Tls.RootCertFile.clear();
    const Case cases[] = {
        {"wrong host", Options(host, PeerPort("SMTPS_WRONG_HOST_PORT"), true), "hostname mismatch"},
        {"expired", Options(host, PeerPort("SMTPS_EXPIRED_PORT"), true), "certificate has expired"},
        {"self-signed", Options(host, PeerPort("SMTPS_SELF_SIGNED_PORT"), true), "self-signed certificate"},
        {"another CA", systemRootsOnly, "unable to get local issuer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectError(c.options), "The certificate of " + host + " was refused: " + c.error + ".");
    }
    ConnectOptions missingFile = Options(host, PeerPort("SMTPS_PORT"), true);
    missingFile.Tls.RootCertFile = "/nonexistent/ca.pem";
    // A root file that cannot be loaded is an error of its own. The connection does not fall back
    // to the system's roots.
    EXPECT_EQ(ConnectError(missingFile),
              "Could not load the trusted certificates of \"/nonexistent/ca.pem\".");
}

// Connections share what they trust, but each one trusts exactly what its
// own settings and files say at the time it connects.
TEST(Tls, TrustFollowsTheFileAndEnvironmentOfEachConnection) {
    const std::string host = PeerValue("TLS_HOST");
    const auto contentOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ca = contentOf(PeerValue("CA_FILE"));
    // A self-signed certificate that did not sign the server's one serves as the foreign root.
    const std::string stranger = contentOf(PeerValue("SELF_SIGNED_CERT"));
    const std::string refused = "The certificate of " + host + " was refused: unable to get local issuer certificate.";
    test::TempDir dir;
    const char* before = std::getenv("SSL_CERT_FILE");
    // The value is copied at once, because the pointer from getenv may no longer be valid after
    // setenv or unsetenv.
    const std::string saved = before != nullptr ? before : "";
    struct Step {
        const char* name;
        const std::string* rootFile;  // the extra file's content; none when null
        const std::string* certFile;  // what SSL_CERT_FILE names; unset when null
        std::string result;
    };
    // The first three steps put different content under one file name. Trust remembered by path
    // alone would still refuse the second step and accept the third.
    const Step steps[] = {
        {"extra file of another root", &stranger, nullptr, refused},
        {"the same file now the test CA", &ca, nullptr, "connected"},
        {"the same file another root again", &stranger, nullptr, refused},
        {"environment names the test CA", nullptr, &ca, "connected"},
        {"environment names another root", nullptr, &stranger, refused},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ConnectOptions options = Options(host, PeerPort("SMTPS_PORT"), true);
        options.Tls.RootCertFile.clear();
        if (step.rootFile != nullptr) {
            dir.write("extra.pem", *step.rootFile);
            options.Tls.RootCertFile = dir.file("extra.pem");
        }
        if (step.certFile != nullptr) {
            // Each environment step gets a new name, env0.pem and then env1.pem, so here the
            // variable's value changes and not the content behind it.
            const std::string name = "env" + std::to_string(n++) + ".pem";
            dir.write(name, *step.certFile);
            ::setenv("SSL_CERT_FILE", dir.file(name).c_str(), 1);
        } else {
            ::unsetenv("SSL_CERT_FILE");
        }
        EXPECT_EQ(ConnectError(options), step.result);
    }
    // An unset variable is not the same as an empty one, so it is removed again and not set to the
    // empty saved text.
    if (before != nullptr)
        ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
    else
        ::unsetenv("SSL_CERT_FILE");
}

TEST(Tls, EveryMethodNeedsTls12OrNewer) {
    struct Case {
        const char* flag;
        bool accepted;
    };
    for (const Case c : {Case{"-tls1", false}, Case{"-tls1_1", false}, Case{"-tls1_2", true}}) {
        SCOPED_TRACE(c.flag);
        // The old protocols need the lowest security level to be offered at all.
        OpensslServer server({c.flag, "-cipher", "DEFAULT@SECLEVEL=0"});
        // The chosen method never lowers the limit: all four names connect to the TLS 1.2 server
        // and fail on the two older ones.
        for (const TIdSSLVersion method : {sslvSSLv2, sslvSSLv23, sslvSSLv3, sslvTLSv1}) {
            ConnectOptions options = Options(PeerValue("TLS_HOST"), server.port(), true);
            options.Tls.Method = method;
            EXPECT_EQ(ConnectError(options),
                      c.accepted
                          ? "connected"
                          : PeerValue("TLS_HOST") +
                                " offers only protocol versions older than TLS 1.2, which are refused.");
        }
    }
}

TEST(Tls, APlainConnectionSwitchesToTls) {
    // With -rev the server sends each line back reversed, so "olleh" shows that data passed both
    // ways through TLS.
    OpensslServer server({"-rev"});
    auto t = CreateSocketTransport();
    t->Connect(Options(PeerValue("TLS_HOST"), server.port()));
    EXPECT_FALSE(t->TlsActive());
    // No protocol command such as STARTTLS comes first, since this server expects a handshake from
    // the first byte.
    t->StartTls(10000);
    EXPECT_TRUE(t->TlsActive());
    t->Send("hello\n", 5000);
    EXPECT_EQ(ReadLine(*t), "olleh");
}

TEST(Tls, TheHandshakeTimesOutOnASilentServer) {
    SilentServer server;
    ConnectOptions options = Options("localhost", server.port(), true);
    // The TCP connection succeeds at once on the silent listener, so these 300 ms run out in the
    // handshake. That shows the connect limit covers it too.
    options.ConnectTimeoutMs = 300;
    EXPECT_EQ(ConnectError(options), "The TLS handshake with localhost timed out.");
}

TIdSocksInfo Socks(const char* portKey, TSocksVersion version) {
    TIdSocksInfo socks;
    socks.Host = PeerValue("HOST");
    socks.Port = PeerPort(portKey);
    socks.Version = version;
    return socks;
}

TEST(Socks, ReachesTheServerThroughEachVersion) {
    test::Socks4Peer socks4a;
    TIdSocksInfo ours;
    ours.Host = "127.0.0.1";
    ours.Port = socks4a.port();
    ours.Username = "zora";
    ours.Version = svSocks4A;
    // Copied after the other fields are set, so the two differ only in the version.
    TIdSocksInfo ours4 = ours;
    ours4.Version = svSocks4;
    TIdSocksInfo withLogin = Socks("SOCKS_AUTH_PORT", svSocks5);
    withLogin.Authentication = saUsernamePassword;
    withLogin.Username = PeerValue("SOCKS_USER");
    withLogin.Password = PeerValue("SOCKS_PASSWORD");
    struct Case {
        const char* name;
        TIdSocksInfo socks;
        std::string host;
    };
    const Case cases[] = {
        {"SOCKS 5, dante, by address", Socks("SOCKS_PORT", svSocks5), "127.0.0.1"},
        {"SOCKS 5, dante, by name", Socks("SOCKS_PORT", svSocks5), "localhost"},
        {"SOCKS 4, dante, name resolved here", Socks("SOCKS_PORT", svSocks4), "localhost"},
        {"SOCKS 5 with a password, microsocks", withLogin, "127.0.0.1"},
        {"SOCKS 4A, ours, name resolved there", ours, "localhost"},
        {"SOCKS 4, ours", ours4, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectOptions options = Options(c.host, PeerPort("POP3_PORT"));
        options.Socks = c.socks;
        auto t = CreateSocketTransport();
        t->Connect(options);
        // The POP3 server speaks first, so its greeting proves that the proxy reached the real
        // target.
        EXPECT_EQ(ReadLine(*t).rfind("+OK", 0), 0u);
    }
    const std::string pop3 = std::to_string(PeerPort("POP3_PORT"));
    // Only the last two cases use this peer, and they appear in that order. SOCKS 4A passes the
    // name "localhost" on unresolved, while SOCKS 4 carries an address. The user name is sent with
    // both.
    EXPECT_EQ(socks4a.Requests(),
              (std::vector<std::string>{"4A localhost:" + pop3 + " zora", "4 127.0.0.1:" + pop3 + " zora"}));
}

TEST(Socks, TlsGoesEndToEndThroughTheProxy) {
    ConnectOptions options = Options(PeerValue("TLS_HOST"), PeerPort("IMAPS_PORT"), true);
    options.Socks = Socks("SOCKS_PORT", svSocks5);
    auto t = CreateSocketTransport();
    t->Connect(options);
    // The handshake had to succeed with the target's certificate, so the name being checked is
    // that of the server and not of the proxy.
    EXPECT_EQ(ReadLine(*t).rfind("* OK", 0), 0u);
}

TEST(Socks, RefusalsSayWhy) {
    const int closed = ClosedPort();
    const std::string target = "127.0.0.1:" + std::to_string(closed);
    TIdSocksInfo wrongPassword = Socks("SOCKS_AUTH_PORT", svSocks5);
    wrongPassword.Authentication = saUsernamePassword;
    wrongPassword.Username = PeerValue("SOCKS_USER");
    // The wrong password contains the right one, so the search at the end of the loop would find
    // either of them in a message.
    wrongPassword.Password = "not-" + PeerValue("SOCKS_PASSWORD");
    struct Case {
        const char* name;
        TIdSocksInfo socks;
        int port;
        std::string error;
    };
    // The texts are beginnings only: what follows them, such as a port or the proxy's reason,
    // varies.
    const Case cases[] = {
        {"SOCKS 5, target closed", Socks("SOCKS_PORT", svSocks5), closed,
         "The SOCKS 5 proxy could not connect to " + target + ": "},
        {"SOCKS 4, target closed", Socks("SOCKS_PORT", svSocks4), closed,
         "The SOCKS 4 proxy refused or could not reach " + target + "."},
        {"wrong password", wrongPassword, PeerPort("POP3_PORT"),
         "The SOCKS 5 proxy refused the user name or password."},
        {"no login given", Socks("SOCKS_AUTH_PORT", svSocks5), PeerPort("POP3_PORT"),
         "The SOCKS 5 proxy requires a login; set a user name and password for it."},
        {"no proxy there", Socks("SOCKS_PORT", svSocks5), PeerPort("POP3_PORT"),
         "Could not connect to 127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectOptions options = Options("127.0.0.1", c.port);
        options.Socks = c.socks;
        // Here the proxy's own port is closed, so the error names the proxy's address and not the
        // target's.
        if (std::string(c.name) == "no proxy there") options.Socks.Port = ClosedPort();
        const std::string error = ConnectError(options);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // No message may show the password, whatever the reason for the refusal.
        EXPECT_EQ(error.find(PeerValue("SOCKS_PASSWORD")), std::string::npos);
    }
}

} // namespace
} // namespace zora
