// The line I/O handlers, the command connection and the TLS upgrade against
// dovecot and the SMTP peer on loopback, with the cutting proxy for broken
// connections.

#include "maillib/explicit_tls_client.h"
#include "maillib/socket_handler.h"
#include "platform/net_errors.h"
#include "tests/support/peers.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::PeerPort;
using test::PeerValue;
using Clock = std::chrono::steady_clock;

// The greeting, EHLO and STARTTLS of SMTP, written on the base class alone:
// enough to drive a real upgrade.
class SmtpProbe : public TIdExplicitTLSClient {
public:
    SmtpProbe() : TIdExplicitTLSClient(MakeReply<TIdReplyRFC>, 25, 465) {
        tls = new TIdSSLIOHandlerSocketOpenSSL;
        tls->SSLOptions.RootCertFile = PeerValue("CA_FILE");
        SetIOHandler(tls, true);
        Host = PeerValue("TLS_HOST");
        ReadTimeout = 10000;
    }
    void Ehlo() {
        SendCmd("EHLO probe.test", 250);
        Capabilities = LastCmdResult().Text;
        Capabilities.Delete(0);
    }
    void StartTls() {
        if (Capabilities.IndexOf("STARTTLS") < 0) TLSNotAvailable();
        if (SendCmd("STARTTLS") != 220) TLSNegCmdFailed();
        TLSHandshake();
    }
    TIdSSLIOHandlerSocketOpenSSL* tls;
};

bool Offers(const StringList& capabilities, const std::string& word) {
    for (const std::string& line : capabilities)
        if (line.rfind(word, 0) == 0) return true;
    return false;
}

TEST(PeerTls, SmtpOverImplicitTls) {
    SmtpProbe smtp;
    smtp.Port = PeerPort("SMTPS_PORT");
    smtp.SetUseTLS(utUseImplicitTLS);
    smtp.Connect();
    EXPECT_EQ(smtp.GetResponse(220), 220);
    smtp.Ehlo();
    EXPECT_TRUE(Offers(smtp.Capabilities, "AUTH"));
    smtp.SendCmd("QUIT", 221);
}

TEST(PeerTls, SmtpUpgradesWithStartTls) {
    SmtpProbe smtp;
    smtp.Port = PeerPort("SMTP_PORT");
    smtp.SetUseTLS(utUseRequireTLS);
    smtp.Connect();
    smtp.GetResponse(220);
    smtp.Ehlo();
    EXPECT_TRUE(Offers(smtp.Capabilities, "STARTTLS"));
    smtp.StartTls();
    EXPECT_TRUE(smtp.Capabilities.Empty()); // forgotten, to be asked again
    smtp.Ehlo();
    EXPECT_TRUE(Offers(smtp.Capabilities, "AUTH"));
    EXPECT_FALSE(Offers(smtp.Capabilities, "STARTTLS"));
    smtp.SendCmd("QUIT", 221);
}

TEST(PeerTls, AServerWithoutTheUpgradeEndsTheSession) {
    for (const TIdUseTLS mode : {utUseRequireTLS, utUseExplicitTLS}) {
        SmtpProbe smtp;
        smtp.Port = PeerPort("SMTP_NOTLS_PORT");
        smtp.SetUseTLS(mode);
        smtp.Connect();
        smtp.GetResponse(220);
        smtp.Ehlo();
        EXPECT_THROW(smtp.StartTls(), EIdTLSClientTLSNotAvailable);
        EXPECT_FALSE(smtp.Connected());
    }
}

TEST(PeerTls, AnUntrustedUpgradeFailsWithTheReason) {
    SmtpProbe smtp;
    smtp.tls->SSLOptions.RootCertFile.clear(); // the system's roots only
    smtp.Port = PeerPort("SMTP_PORT");
    smtp.SetUseTLS(utUseRequireTLS);
    smtp.Connect();
    smtp.GetResponse(220);
    smtp.Ehlo();
    try {
        smtp.StartTls();
        FAIL() << "no exception";
    } catch (const EIdTLSClientTLSHandShakeFailed& e) {
        EXPECT_EQ(std::string(e.what()), "The certificate of " + PeerValue("TLS_HOST") +
                                             " was refused: unable to get local issuer certificate.");
    }
    EXPECT_FALSE(smtp.Connected());
}

// IMAP and POP3 upgrades through the handler's pass-through switch.
TEST(PeerTls, ThePassThroughSwitchOnDovecot) {
    struct Case {
        const char* port;
        std::vector<std::string> before; // command, then the start of its last reply line
        const char* after;
        const char* afterOk;
    };
    const Case cases[] = {
        {"IMAP_PORT", {"a1 STARTTLS", "a1 OK"}, "a2 NOOP", "a2 OK"},
        {"POP3_PORT",
         {"STLS", "+OK"},
         "NOOP",
         "-ERR"}, // NOOP before login is refused: but it is heard over TLS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        TIdSSLIOHandlerSocketOpenSSL io;
        io.SSLOptions.RootCertFile = PeerValue("CA_FILE");
        io.Host = PeerValue("TLS_HOST");
        io.Port = PeerPort(c.port);
        io.ReadTimeout = 10000;
        io.Open();
        io.ReadLn(); // greeting
        io.WriteLn(c.before[0]);
        EXPECT_EQ(io.ReadLn().rfind(c.before[1], 0), 0u);
        io.StartSSL();
        EXPECT_FALSE(io.PassThrough());
        io.WriteLn(c.after);
        std::string line;
        do
            line = io.ReadLn();
        while (line.rfind("* ", 0) == 0);
        EXPECT_EQ(line.rfind(c.afterOk, 0), 0u) << line;
    }
}

TEST(PeerBroken, AConnectionCutInAReplyGivesAClearError) {
    // How long the greeting is, so that the cut falls inside the EHLO reply.
    long long greeting = 0;
    {
        TIdIOHandlerStack io;
        io.Host = PeerValue("HOST");
        io.Port = PeerPort("SMTP_NOTLS_PORT");
        io.Open();
        greeting = static_cast<long long>(io.ReadLn().size()) + 2;
    }
    struct Case {
        const char* name;
        long long cutAfter;
        bool reset;
        std::string error;
    };
    const Case cases[] = {
        {"between lines", -1, false, "Connection closed in the middle of a reply."},
        {"inside a line", greeting + 20, false, "Connection closed in the middle of a line."},
        {"reset", greeting + 20, true, "Reading from 127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "between lines": the first EHLO line is "250-" plus the server name and CR LF.
        test::CutOptions options;
        options.cutServer = c.cutAfter;
        options.reset = c.reset;
        if (c.cutAfter < 0) {
            SmtpProbe probe;
            probe.SetIOHandler(new TIdIOHandlerStack, true);
            probe.Host = PeerValue("HOST");
            probe.Port = PeerPort("SMTP_NOTLS_PORT");
            probe.Connect();
            probe.GetResponse(220);
            probe.SendCmd("EHLO probe.test", 250);
            options.cutServer =
                greeting + 4 + static_cast<long long>(probe.LastCmdResult().Text[0].size()) + 2;
        }
        test::CutProxy proxy(PeerPort("SMTP_NOTLS_PORT"), options);
        SmtpProbe smtp;
        smtp.SetIOHandler(new TIdIOHandlerStack, true);
        smtp.Host = PeerValue("HOST");
        smtp.Port = proxy.port();
        smtp.Connect();
        smtp.GetResponse(220);
        try {
            smtp.SendCmd("EHLO probe.test", 250);
            FAIL() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

TEST(PeerBroken, ASilentServerTimesOutAndACancelEndsAWaitAtOnce) {
    TIdIOHandlerStack io;
    io.Host = PeerValue("HOST");
    io.Port = PeerPort("IMAP_PORT");
    io.ReadTimeout = 300;
    io.Open();
    EXPECT_EQ(io.ReadLn().rfind("* OK", 0), 0u);
    EXPECT_THROW(io.ReadLn(), EIdReadTimeout); // dovecot waits for a command
    EXPECT_FALSE(io.CheckForDataOnSource(50)); // waiting for input is no error

    io.ReadTimeout = 30000;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        io.Cancel();
    });
    const auto start = Clock::now();
    EXPECT_THROW(io.ReadLn(), NetCancelled);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    canceller.join();
    io.Close();

    // The next session on the same handler is not affected.
    io.Open();
    EXPECT_EQ(io.ReadLn().rfind("* OK", 0), 0u);
    io.Close();

    // A cancel for good before the connect holds for every later one.
    io.Cancel(true);
    EXPECT_THROW(io.Open(), NetCancelled);
    EXPECT_THROW(io.Open(), NetCancelled);
}

} // namespace
} // namespace zora
