// Proves the test peers work end to end with standard clients (curl,
// openssl s_client), plain and over TLS, and that the helpers of
// tests/support/peers.h see what the servers see.
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <span>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace zora::test {
namespace {

// Runs curl and openssl as shell commands against mail, TLS and SOCKS servers, and compares exit
// status, output and stored mail with what is expected. Ports, credentials and the CA file come
// from PeerValue; Curl and Url turn them into command text, and Shell runs the line and hands back
// a Result. Tests that fetch mail first create a user and deliver into its maildir. Tests that
// send mail look it up by recipient afterwards, so those addresses carry the process id to keep
// runs apart.
struct Result {
    int status = -1;
    std::string out; // stdout only; stderr is in err
    std::string err;
};

// Single quotes make the shell take everything literally, but a single quote cannot be escaped
// inside them. Each one therefore closes the quoting, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string Q(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command with stdin from a file holding `input`, 30 s at most.
Result Shell(const std::string& command, const std::string& input = "") {
    TempDir dir;
    dir.write("in", input);
    dir.write("err", "");
    // The command goes in unquoted so that it can hold options, which leaves callers to pass their
    // own values through Q. Sending stderr to a file leaves the pipe to stdout alone, so there is
    // no second pipe that could fill up and block the command.
    const std::string line = "timeout 30 " + command + " <" + Q(dir.file("in")) + " 2>" + Q(dir.file("err"));
    Result r;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    size_t n;
    // Read to the end before pclose, or a command with much output could block on a full pipe or
    // die writing to a closed one.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        r.out.append(buf, n);
    int status = ::pclose(pipe);
    // A shell killed by a signal has no exit code; it gets -1, as a failed popen does, which
    // matches no code that curl returns.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = dir.read("err");
    return r;
}

// The -sS pair hides the progress meter but keeps error messages, which some tests search for in
// err. The limit of 15 s is below the 30 s of Shell, so curl normally gives up first and reports
// its own status.
std::string Curl() {
    return "curl -sS --max-time 15 --cacert " + Q(PeerValue("CA_FILE")) + " ";
}

// The port is looked up by its key, not passed as a number. TLS_HOST is used as the host because
// curl checks the certificate against the name in the URL.
std::string Url(const std::string& scheme, const std::string& portKey, const std::string& path = "") {
    return scheme + "://" + PeerValue("TLS_HOST") + ":" + PeerValue(portKey) + "/" + path;
}

// CR LF line ends, a line that starts with a dot, a line of a lone dot and 8-bit text.
const std::string kMessage = "From: Peer Check <check@example.test>\r\n"
                             "To: someone@example.test\r\n"
                             "Subject: fixture check\r\n"
                             "\r\n"
                             "first line\r\n"
                             ".a line that starts with a dot\r\n"
                             ".\r\n"
                             "caf\xc3\xa9\r\n";

// The options are spliced into the command without quoting, so one string may hold several words.
struct Way {
    const char* name;
    const char* scheme;
    const char* portKey;
    const char* options;
};

// kMessage, delivered to a new user, is fetched by curl each way as `path`
// to the byte.
void ExpectServedEveryWay(const std::string& userName, std::span<const Way> ways, const std::string& path) {
    // The login below uses the name and password that come back in user, not userName itself.
    const MailUser user = NewMailUser(userName);
    DeliverMessage(user.maildir, kMessage);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Result r = Shell(Curl() + way.options + " -u " + Q(user.name + ":" + user.password) + " " +
                         Q(Url(way.scheme, way.portKey, path)));
        EXPECT_EQ(r.status, 0) << r.err;
        // An exact match also covers dot-stuffing. POP3 sends the lone dot line as two dots; if
        // that were not done the message would end there, and if it were not undone an extra dot
        // would remain.
        EXPECT_EQ(r.out, kMessage);
    }
}

TEST(PeersTest, ImapServesADeliveredMessageEveryWay) {
    // With --ssl-reqd curl fails when the connection cannot be upgraded to TLS; without it a plain
    // session could pass for STARTTLS.
    const Way ways[] = {
        {"plain", "imap", "IMAP_PORT", ""},
        {"STARTTLS", "imap", "IMAP_PORT", "--ssl-reqd"},
        {"implicit TLS", "imaps", "IMAPS_PORT", ""},
    };
    // The message is the first one in a new mailbox, hence UID 1. The semicolon would end the
    // shell command if the URL were not quoted.
    ExpectServedEveryWay("imap", ways, "INBOX;UID=1");
}

TEST(PeersTest, Pop3ServesADeliveredMessageEveryWay) {
    // APOP sends a digest made from the greeting's timestamp and the password, so the server needs
    // the password in plain form to check it.
    const Way ways[] = {
        {"USER/PASS", "pop3", "POP3_PORT", ""},
        {"APOP", "pop3", "POP3_PORT", "--login-options AUTH=+APOP"},
        {"STLS", "pop3", "POP3_PORT", "--ssl-reqd"},
        {"implicit TLS", "pop3s", "POP3S_PORT", ""},
    };
    ExpectServedEveryWay("pop3", ways, "1");
}

TEST(PeersTest, Pop3DeleteEmptiesTheMaildirAndResetClearsIt) {
    const MailUser user = NewMailUser("dele");
    DeliverMessage(user.maildir, "Subject: one\r\n\r\n1\r\n");
    DeliverMessage(user.maildir, "Subject: two\r\n\r\n2\r\n");
    // DELE is answered by a single line, and -I tells curl not to expect a message body after it.
    // POP3 removes a marked message only when the session ends with QUIT.
    Result r = Shell(Curl() + "-X DELE -I -u " + Q(user.name + ":" + user.password) + " " +
                     Q(Url("pop3", "POP3_PORT", "1")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(MaildirMessages(user.maildir), std::vector<std::string>{"Subject: two\r\n\r\n2\r\n"});
    ResetMaildir(user.maildir);
    r = Shell(Curl() + "-u " + Q(user.name + ":" + user.password) + " " + Q(Url("pop3", "POP3_PORT")));
    EXPECT_EQ(r.status, 0) << r.err;
    // Without a message number in the URL curl sends LIST, whose entries are a number and a size.
    // Output with no digit in it therefore lists no message.
    EXPECT_EQ(r.out.find_first_of("0123456789"), std::string::npos) << "LIST still shows: " << r.out;
}

TEST(PeersTest, MailLoginsThatMustFail) {
    struct Case {
        const char* name;
        std::string user;
        std::string password;
        const char* options;
    } cases[] = {
        {"wrong password", PeerValue("USER"), "wrong", ""},
        // USER's password is stored hashed, so the server cannot check an APOP digest.
        {"APOP without a plain password", PeerValue("USER"), PeerValue("PASSWORD"),
         "--login-options AUTH=+APOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Shell(Curl() + c.options + " -u " + Q(c.user + ":" + c.password) + " " +
                         Q(Url("pop3", "POP3_PORT")));
        EXPECT_EQ(r.status, 67) << r.err; // login denied
    }
    // The same user gets in with the right password, so the failures above are not due to a
    // missing account or a server that is down.
    Result r = Shell(Curl() + "-u " + Q(PeerValue("USER") + ":" + PeerValue("PASSWORD")) + " " +
                     Q(Url("pop3", "POP3_PORT")));
    EXPECT_EQ(r.status, 0) << "USER/PASS works for the hashed password: " << r.err;
}

TEST(PeersTest, SmtpStoresWhatItAcceptsWithItsEnvelope) {
    // Starts with a space so that it can be appended straight to other options.
    const std::string login = " -u " + Q(PeerValue("SMTP_USER") + ":" + PeerValue("SMTP_PASSWORD"));
    const struct {
        const char* name;
        const char* scheme;
        const char* portKey;
        std::string options;
        bool tls;
        std::string authUser;
    } ways[] = {
        {"STARTTLS, AUTH LOGIN", "smtp", "SMTP_PORT", "--ssl-reqd --login-options AUTH=LOGIN" + login, true,
         PeerValue("SMTP_USER")},
        {"implicit TLS, AUTH PLAIN", "smtps", "SMTPS_PORT", "--login-options AUTH=PLAIN" + login, true,
         PeerValue("SMTP_USER")},
        {"no TLS, no AUTH", "smtp", "SMTP_NOTLS_PORT", "", false, ""},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string rcpt =
            "rcpt" + std::to_string(++n) + "-" + std::to_string(::getpid()) + "@example.test";
        Result r = Shell(Curl() + way.options + " --mail-from sender@example.test --mail-rcpt " + rcpt +
                             " --mail-rcpt other@example.test -T - " + Q(Url(way.scheme, way.portKey)),
                         kMessage);
        ASSERT_EQ(r.status, 0) << r.err;
        auto mails = ReceivedMailsTo(rcpt);
        // ASSERT rather than EXPECT, since the lines below index mails[0].
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].data, kMessage);
        EXPECT_EQ(mails[0].mailFrom, "sender@example.test");
        // Both recipients belong to one transaction, so the server stores a single mail that names
        // them in the order given.
        EXPECT_EQ(mails[0].rcptTo, (std::vector<std::string>{rcpt, "other@example.test"}));
        EXPECT_EQ(mails[0].authUser, way.authUser);
        EXPECT_EQ(mails[0].tls, way.tls);
    }
}

TEST(PeersTest, SmtpRefusals) {
    const std::string login = " -u " + Q(PeerValue("SMTP_USER") + ":" + PeerValue("SMTP_PASSWORD"));
    const std::string tag = std::to_string(::getpid());
    // Curl exits with 55 when the server turns down the sender or a recipient, and its message
    // then carries the reply code to look for. It exits with 67 when the login itself fails.
    const struct {
        const char* name;
        std::string options;
        std::string rcpt;
        int status;
        const char* err;
    } cases[] = {
        {"refused recipient", "--ssl-reqd" + login, "reject-" + tag + "@example.test", 55, "550"},
        {"deferred recipient", "--ssl-reqd" + login, "defer-" + tag + "@example.test", 55, "451"},
        {"AUTH before STARTTLS", login, "noauth-" + tag + "@example.test", 67, ""},
        {"no AUTH", "--ssl-reqd", "anon-" + tag + "@example.test", 55, "530"},
        {"wrong password", "--ssl-reqd -u " + Q(PeerValue("SMTP_USER") + ":wrong"),
         "bad-" + tag + "@example.test", 67, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Shell(Curl() + c.options + " --mail-from sender@example.test --mail-rcpt " + c.rcpt +
                             " -T - " + Q(Url("smtp", "SMTP_PORT")),
                         kMessage);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Each case has a recipient of its own, so a mail that was wrongly stored points to the
        // case that sent it.
        EXPECT_TRUE(ReceivedMailsTo(c.rcpt).empty());
    }
}

TEST(PeersTest, SmtpStoresNothingOfASessionCutInData) {
    // 64 KiB of body, cut after 2000 client bytes: well inside DATA.
    std::string big = "Subject: cut\r\n\r\n";
    // Whole lines are added, so the text ends in CR LF at or just past 64 KiB. Curl would supply a
    // missing last line end, and the comparison with big would then fail.
    while (big.size() < 65536)
        big += "0123456789012345678901234567890123456789012345678901234567890123456789\r\n";
    CutOptions options;
    options.cutClient = 2000;
    options.cutSessions = 1;
    // The proxy counts raw bytes, so on this port without TLS the 2000 cover just the SMTP
    // commands and the start of the message.
    CutProxy proxy(PeerPort("SMTP_NOTLS_PORT"), options);
    const std::string rcpt = "cut-" + std::to_string(::getpid()) + "@example.test";
    // Url takes the key of a server's port and cannot name the proxy's, so the address is put
    // together here.
    const std::string send = "curl -sS --max-time 15 --mail-from sender@example.test --mail-rcpt " + rcpt +
                             " -T - smtp://" + PeerValue("HOST") + ":" + std::to_string(proxy.port());
    Result r = Shell(send, big);
    // Curl may notice the cut while sending or while waiting for a reply, with different codes, so
    // any failure counts.
    EXPECT_NE(r.status, 0) << "the cut session must fail";
    // The next session passes untouched; once it is stored, the cut one would have been.
    r = Shell(send, big);
    EXPECT_EQ(r.status, 0) << r.err;
    auto mails = ReceivedMailsTo(rcpt);
    // Both runs use the same recipient; a stored fragment of the first would show up as a second
    // mail.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].data, big);
}

TEST(PeersTest, TlsPeersACarefulClientMustRefuse) {
    const struct {
        const char* portKey;
        const char* err;
    } cases[] = {
        {"SMTPS_WRONG_HOST_PORT", "no alternative certificate subject name matches"},
        {"SMTPS_EXPIRED_PORT", "certificate has expired"},
        {"SMTPS_SELF_SIGNED_PORT", "self-signed certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portKey);
        Result r = Shell(Curl() + Q(Url("smtps", c.portKey)));
        EXPECT_EQ(r.status, 60) << r.err; // certificate not accepted
        // Status 60 stands for any failed certificate check; only the text tells a wrong name, an
        // expired date and an unknown issuer apart.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Without the test CA, the good certificate is refused as well.
    Result r = Shell("curl -sS --max-time 15 " + Q(Url("pop3s", "POP3S_PORT")));
    EXPECT_EQ(r.status, 60) << r.err;
}

TEST(PeersTest, DovecotSpeaksTls12AndUpOnly) {
    // By default s_client goes on after a failed check; -verify_return_error makes it stop, so the
    // exit status reflects the certificate too. It leaves after the handshake because Shell gives
    // it a file as stdin, which soon ends.
    const std::string sclient =
        "openssl s_client -connect " + Q(PeerValue("HOST") + ":" + PeerValue("IMAPS_PORT")) + " -CAfile " +
        Q(PeerValue("CA_FILE")) + " -verify_return_error -verify_hostname " + Q(PeerValue("TLS_HOST"));
    Result r = Shell(sclient + " -tls1_2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Verify return code: 0 (ok)"), std::string::npos) << r.out;
    // Newer OpenSSL refuses TLS 1.1 at its default security level. Level 0 lets the client offer
    // it, so that the refusal can come from the server.
    r = Shell(sclient + " -tls1_1 -cipher DEFAULT@SECLEVEL=0");
    EXPECT_NE(r.status, 0) << r.out;
}

TEST(PeersTest, SocksPeersForwardToLoopback) {
    const MailUser user = NewMailUser("socks");
    DeliverMessage(user.maildir, kMessage);
    const std::string host = PeerValue("HOST");
    const std::string open = host + ":" + PeerValue("SOCKS_PORT");
    const std::string authed = PeerValue("SOCKS_USER") + ":" + PeerValue("SOCKS_PASSWORD") + "@" + host +
                               ":" + PeerValue("SOCKS_AUTH_PORT");
    // Status 97 is curl's code for a failed proxy handshake. A refused mail login would give 67,
    // so the last two cases show that it was the proxy that said no.
    const struct {
        const char* name;
        std::string proxy;
        int status;
    } cases[] = {
        {"SOCKS 5", "--socks5 " + Q(open), 0},
        {"SOCKS 5, name resolved by the proxy", "--socks5-hostname " + Q(open), 0},
        {"SOCKS 4", "--socks4 " + Q(open), 0},
        {"SOCKS 5 with user and password", "--socks5 " + Q(authed), 0},
        {"SOCKS 5 without user on the password port",
         "--socks5 " + Q(host + ":" + PeerValue("SOCKS_AUTH_PORT")), 97},
        {"SOCKS 5 with a wrong password",
         "--socks5 " + Q(PeerValue("SOCKS_USER") + ":wrong@" + host + ":" + PeerValue("SOCKS_AUTH_PORT")),
         97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Shell(Curl() + c.proxy + " -u " + Q(user.name + ":" + user.password) + " " +
                         Q(Url("pop3", "POP3_PORT", "1")));
        EXPECT_EQ(r.status, c.status) << r.err;
        // After a failed handshake the mail server is never reached, so there is no message to
        // compare.
        if (c.status == 0) {
            EXPECT_EQ(r.out, kMessage);
        }
    }
}

} // namespace
} // namespace zora::test
