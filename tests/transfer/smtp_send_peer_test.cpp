// Sending built mail to the SMTP peer as an account says: every security
// mode, logins, refusals, a silent server, SOCKS 5, IPv6 and POP3 before
// SMTP against dovecot. Each failure names its step and the server's reply,
// and nothing arrives then.

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/main_thread_queue.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "tests/support/peers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_peer.h"
#include "tests/support/temp_dir.h"
#include "tests/transfer/mime_tree.h"
#include "transfer/outgoing_message.h"
#include "transfer/proxy_snapshot.h"
#include "transfer/smtp_send.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::PeerPort;
using test::PeerValue;

std::string Recipient(const std::string& hint) {
    static std::atomic<int> counter{0};
    return hint + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@zora.test";
}

// The tests share one set of SMTP components, held by the fixture, and build a fresh message for
// each send. Settings, proxies and UserFolder are process-wide, so whatever a test changes there
// has to be undone in TearDown.
class SmtpSendTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateGlobalLists();
        // The peers' certificates are signed by their own CA. Without this variable the TLS cases
        // would fail on verification, so it has to be in place before the first connection.
        trust_.emplace("SSL_CERT_FILE", PeerValue("CA_FILE").c_str());
        saved_ = UserFolder;
        UserFolder = profile_.path() + "/";
    }
    void TearDown() override {
        UserFolder = saved_;
        // The SOCKS test switches the proxy and IPv6 on. Left that way, later tests would connect
        // by another route than the one they mean to check.
        ChangeSettings([](Settings& s) { s = Settings{}; });
        PublishProxies({}, {});
    }

    // The port is given as the name of a peer value, not as a number. The host is the name the TLS
    // certificate is issued for, so the TLS modes can verify it.
    static TMailAccount Account(const char* port, int mode, bool auth) {
        TMailAccount a;
        a.Name = "Peer";
        a.DisplayName = "Ann \"The\" Owner";
        a.Address = "ann@zora.test";
        a.SmtpHost = PeerValue("TLS_HOST");
        a.SmtpPort = PeerPort(port);
        a.SmtpSslMode = mode;
        a.SmtpAuth = auth;
        a.SmtpLogin = PeerValue("SMTP_USER");
        a.SmtpPassword = PeerValue("SMTP_PASSWORD");
        // Send passes no password prompt, so the password has to come from the account itself.
        a.SavePassword = true;
        // Milliseconds. The silent server case lowers this, because the failure cases must each
        // end within ten seconds.
        a.Timeout = 20000;
        return a;
    }

    // The account used here gives the message its sender only. The port, mode and login that count
    // are those of the account passed to SmtpSendMessage later.
    std::unique_ptr<TIdMessage> Built(const std::string& to, const std::string& text = "Hello\r\n") {
        OutgoingMail mail;
        mail.ToText = to;
        mail.Subject = "Über den Test";
        mail.TextBody.SetText(text);
        std::unique_ptr<TIdMessage> message;
        TMailFile record;
        EXPECT_EQ(BuildOutgoingMessage(mail, Account("SMTP_PORT", 0, false), message, record), "");
        message->Date = 46000.5; // the same Date line in every writing
        return message;
    }

    // Sends a new message to a recipient of its own; returns the error text.
    std::string Send(const TMailAccount& account, const std::string& to) {
        std::unique_ptr<TIdMessage> message = Built(to);
        return SmtpSendMessage(*message, account, components_);
    }

    test::TempDir profile_;
    std::string saved_;
    // Optional, because the value is known only once SetUp has read the peers' settings. The
    // variable stays set until the fixture is destroyed.
    std::optional<test::ScopedEnv> trust_;
    // Reused by every send of a test, so a connection left open by one send would still be there
    // for the next.
    SmtpComponents components_;
};

TEST_F(SmtpSendTest, EverySecurityModeDeliversAndLogsInAsAsked) {
    struct Case {
        const char* port;
        int mode;
        bool auth;
        bool tls;
    };
    // Mode 0 is plain, 1 to 4 speak TLS from the first byte and so need the SMTPS port, and 5 to 8
    // start plain and change over with STARTTLS.
    const Case cases[] = {
        {"SMTP_NOTLS_PORT", 0, false, false},
        {"SMTPS_PORT", 1, true, true},
        {"SMTPS_PORT", 2, true, true},
        {"SMTPS_PORT", 3, true, true},
        {"SMTPS_PORT", 4, true, true},
        {"SMTP_PORT", 5, true, true},
        {"SMTP_PORT", 6, true, true},
        {"SMTP_PORT", 7, true, true},
        {"SMTP_PORT", 8, true, true},
        // AUTH on a plain connection only because the user chose plain.
        {"SMTP_PLAIN_AUTH_PORT", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " mode " + std::to_string(c.mode));
        const std::string to = Recipient("mode");
        EXPECT_EQ(Send(Account(c.port, c.mode, c.auth), to), "");
        const std::vector<test::ReceivedMail> mails = test::ReceivedMailsTo(to);
        // An assertion, because the lines below index the first mail. The count of one also shows
        // that the send was not repeated.
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].tls, c.tls);
        // An empty user means the peer saw no login, so an account without SmtpAuth must not log
        // in even though its login and password are filled in.
        EXPECT_EQ(mails[0].authUser, c.auth ? PeerValue("SMTP_USER") : "");
        EXPECT_EQ(mails[0].mailFrom, "ann@zora.test");
        EXPECT_FALSE(components_.Client.Connected());
    }
}

TEST_F(SmtpSendTest, TheReceivedBytesAreTheBuiltOnesDotStuffingIncluded) {
    const std::string to = Recipient("bytes");
    // In SMTP a line holding a single dot ends the mail, so the sender puts a dot before each line
    // that starts with one and the receiver removes it. Here "." travels as "..", ".." as "..."
    // and ".x" as "..x". Without this the mail would end at its first body line, while "end."
    // needs no change.
    std::unique_ptr<TIdMessage> message = Built(to, ".\r\n..\r\n.x\r\nend.\r\n");
    ASSERT_EQ(SmtpSendMessage(*message, Account("SMTP_PORT", 5, true), components_), "");
    const std::vector<test::ReceivedMail> mails = test::ReceivedMailsTo(to);
    ASSERT_EQ(mails.size(), 1u);
    // The message is written out a second time here, which can match only because Built fixed the
    // date.
    EXPECT_EQ(mails[0].data, MessageFileText(*message));
    EXPECT_NE(mails[0].data.find("\r\nX-Mailer: Zora-Mail\r\n"), std::string::npos);
    // The equality above would also hold if both writings altered the dots in the same way, so the
    // body is compared with literal text as well.
    EXPECT_NE(mails[0].data.find("\r\n.\r\n..\r\n.x\r\n"), std::string::npos);
}

TEST_F(SmtpSendTest, FailuresNameTheStepAndTheServersReplyAndSendNothing) {
    test::SilentPeer silent;
    struct Case {
        const char* name;
        TMailAccount account;
        std::string to;
        std::string error; // the whole text, or its start when it ends in "..."
    };
    // Kept in a variable because the same address is needed as a recipient and twice in the
    // expected error.
    const std::string refused = Recipient("reject");
    auto wrongPassword = Account("SMTPS_PORT", 1, true);
    wrongPassword.SmtpPassword = "wrong";
    auto silentAccount = Account("SMTP_PORT", 0, false);
    silentAccount.SmtpHost = "127.0.0.1";
    silentAccount.SmtpPort = silent.Port();
    // This server accepts the connection and then says nothing, so only the timeout ends the wait.
    // One second keeps the case well below the ten second limit.
    silentAccount.Timeout = 1000;
    auto closed = silentAccount;
    closed.SmtpPort = test::ClosedPort();
    auto unknownMode = Account("SMTP_PORT", 9, true);
    auto httpmail = Account("SMTP_PORT", 0, false);
    httpmail.Protocol = 2;
    // For protocol 2 the request goes to the incoming host, where nobody listens. The SMTP host
    // and port still point to a working peer, so a send that wrongly took that way would arrive
    // and be noticed.
    httpmail.IncomingHost = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/webdav/";
    httpmail.Login = "ann";
    // The case with the refused recipient names an acceptable one first. That one must get nothing
    // either, since a single refusal stops the whole send.
    const Case cases[] = {
        {"a server offering no mechanism we have", Account("SMTP_OTHER_AUTH_PORT", 0, true),
         Recipient("other"),
         "Could not send the message (The SMTP server does not offer AUTH LOGIN (it offers CRAM-MD5 "
         "XOAUTH2); "
         "nothing is sent without logging in.)"},
        {"required STARTTLS that the server lacks", Account("SMTP_PLAIN_AUTH_PORT", 5, true),
         Recipient("starttls"), "Could not send the message (SSL is not available on this server.)"},
        {"AUTH that only TLS allows, over plain", Account("SMTP_PORT", 0, true), Recipient("plain"),
         "Could not send the message (the login was refused: 538 5.7.0 Error: Must issue a STARTTLS command "
         "first)"},
        {"a server wanting a login the account does not ask for", Account("SMTP_PORT", 5, false),
         Recipient("nologin"),
         "Could not send the message (the server refused the sender ann@zora.test: 530 ..."},
        {"a wrong password", wrongPassword, Recipient("password"),
         "Could not send the message (the login was refused: 535 5.7.8 Invalid username or password)"},
        {"a refused recipient", Account("SMTP_PORT", 5, true), Recipient("fine") + "; " + refused,
         "Could not send the message (the server refused the recipient " + refused + ": 550 5.1.1 <" +
             refused + ">: Recipient address rejected)"},
        {"a certificate for another name", Account("SMTPS_WRONG_HOST_PORT", 1, true), Recipient("cert"),
         "Could not connect to the server (..."},
        {"a server that never greets", silentAccount, Recipient("silent"),
         "Could not connect to the server (..."},
        {"nobody listening", closed, Recipient("closed"), "Could not connect to the server (..."},
        {"a security mode no dialog offers", unknownMode, Recipient("mode"),
         "Could not set account-settings (The account's security mode 9 is unknown; choose one in the "
         "account's settings.)"},
        {"an httpmail account whose server is not there", httpmail, Recipient("httpmail"),
         "Could not send the message (The request failed (PROPFIND http://127.0.0.1:..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const std::string error = Send(c.account, c.to);
        // Where the text goes on with details that vary, the expectation ends in three dots. They
        // are cut off and the rest is compared as a prefix, so "Could not connect to the server
        // (..." matches any text that begins with "Could not connect to the server (".
        if (c.error.ends_with("...")) {
            EXPECT_TRUE(error.starts_with(c.error.substr(0, c.error.size() - 3))) << error;
        } else {
            EXPECT_EQ(error, c.error);
        }
        // Even the cases that wait for a server must give up by themselves in reasonable time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // Takes the text before the first semicolon. With a single recipient find gives npos and
        // substr returns the whole address.
        const std::string first = c.to.substr(0, c.to.find(';'));
        EXPECT_TRUE(test::ReceivedMailsTo(first).empty());
        // A failure must close the connection too, because the next case uses the same client with
        // another host or port.
        EXPECT_FALSE(components_.Client.Connected());
    }
}

TEST_F(SmtpSendTest, ThroughSocks5WithAPasswordAndOverIpv6) {
    TIdSocksInfo socks;
    socks.Host = PeerValue("HOST");
    socks.Port = PeerPort("SOCKS_AUTH_PORT");
    socks.Username = PeerValue("SOCKS_USER");
    socks.Password = PeerValue("SOCKS_PASSWORD");
    socks.Authentication = saUsernamePassword;
    socks.Version = svSocks5;
    PublishProxies({}, socks);
    // The published proxy is used together with this setting, which a fresh Settings does not have
    // to turn on, so the test sets it explicitly.
    ChangeSettings([](Settings& s) { s.UseProxy = true; });
    const std::string to = Recipient("socks");
    EXPECT_EQ(Send(Account("SMTP_PORT", 5, true), to), "");
    EXPECT_EQ(test::ReceivedMailsTo(to).size(), 1u);

    // The SMTP account is unchanged, so it would still deliver over a direct connection. The
    // failure therefore proves that the mail really goes through the proxy.
    socks.Password = "wrong";
    PublishProxies({}, socks);
    const std::string refused = Recipient("socks-refused");
    EXPECT_TRUE(
        Send(Account("SMTP_PORT", 5, true), refused).starts_with("Could not connect to the server ("));
    EXPECT_TRUE(test::ReceivedMailsTo(refused).empty());

    // The proxy with the wrong password is still published, so it has to be switched off before
    // the IPv6 send can connect directly.
    ChangeSettings([](Settings& s) {
        s.UseProxy = false;
        s.UseIPv6 = true;
    });
    auto literal = Account("SMTP_V6_PORT", 5, true);
    // The address is given without brackets. Mode 5 insists on STARTTLS, so a delivery shows that
    // TLS works with an address in place of a host name.
    literal.SmtpHost = "::1";
    const std::string sixLiteral = Recipient("six-literal");
    EXPECT_EQ(Send(literal, sixLiteral), "");
    EXPECT_EQ(test::ReceivedMailsTo(sixLiteral).size(), 1u);
}

TEST_F(SmtpSendTest, PopBeforeSmtpLogsInToDovecotAndAFailedLoginStillSends) {
    const test::MailUser user = test::NewMailUser("popsmtp");
    // The environment variable wins if it is set and not empty, otherwise the macro of the same
    // name gives the path. The dovecot log is looked up relative to the folder of that file.
    const char* env = std::getenv("ZORA_PEERS_ENV");
    const std::string log =
        (std::filesystem::path(env && *env ? env : ZORA_PEERS_ENV).parent_path() / "dovecot" / "dovecot.log")
            .string();
    auto account = Account("SMTP_NOTLS_PORT", 0, false);
    account.PopBeforeSmtp = true;
    account.IncomingHost = PeerValue("HOST");
    account.IncomingPort = PeerPort("POP3_PORT");
    account.Login = user.name;
    account.Password = user.password;
    const std::string to = Recipient("popsmtp");
    EXPECT_EQ(Send(account, to), "");
    EXPECT_EQ(test::ReceivedMailsTo(to).size(), 1u);
    // The login process writes its line on its own time.
    const std::string line = "Login: user=<" + user.name + ">";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads the log anew every 20 ms until the line appears or five seconds are over. Either may
    // end the loop, so the check after it decides.
    while (ReadFileToString(log).find(line) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(ReadFileToString(log).find(line), std::string::npos);

    // The SMTP port used here asks for no login, so the mail can go out although the POP3 login
    // before it is refused. The failed login must not turn into an error of the send.
    account.Password = "wrong";
    const std::string still = Recipient("popsmtp-failed");
    EXPECT_EQ(Send(account, still), "");
    EXPECT_EQ(test::ReceivedMailsTo(still).size(), 1u);

    // An IMAP account logs in to its IMAP server instead.
    const test::MailUser imapUser = test::NewMailUser("imapsmtp");
    // PopBeforeSmtp stays set and the SMTP side is unchanged. Only the protocol, port and user
    // differ, so the login has to follow the protocol.
    account.Protocol = 1;
    account.IncomingPort = PeerPort("IMAP_PORT");
    account.Login = imapUser.name;
    account.Password = imapUser.password;
    const std::string viaImap = Recipient("imapsmtp");
    EXPECT_EQ(Send(account, viaImap), "");
    EXPECT_EQ(test::ReceivedMailsTo(viaImap).size(), 1u);
    // The user exists only for this login, so its line can only be the IMAP one.
    const std::string imapLine = "Login: user=<" + imapUser.name + ">";
    const auto imapDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReadFileToString(log).find(imapLine) == std::string::npos &&
           std::chrono::steady_clock::now() < imapDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(ReadFileToString(log).find(imapLine), std::string::npos);
}

} // namespace
} // namespace zora
