/*
 * Checks how a client passes from a plain to an encrypted connection, and what happens when it
 * cannot. UpgradingClient performs the upgrade in three steps: look for the capability, send the
 * command, run the handshake. Session wires it to a scripted server but leaves Connect to the
 * test, because the mode has to be chosen before. In a script "TLS" is a handshake that succeeds
 * and "TLSFAIL:" one that fails with the text given. The tests cover the port, the fixed mode, the
 * state dropped by an upgrade and the closing after a failed one.
 */
#include "maillib/explicit_tls_client.h"
#include "maillib/socket_handler.h"
#include "tests/support/scripted_transport.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Dialogue;

// A small client with an "STLS" upgrade, as the POP3 client will have.
class UpgradingClient : public TIdExplicitTLSClient {
public:
    // The plain port comes first, then the one for implicit TLS; the port tests below rest on this
    // pair.
    UpgradingClient() : TIdExplicitTLSClient(MakeReply<TIdReplyRFC>, 110, 995) {}

    void Upgrade() {
        // Both failure calls are counted on to raise. Nothing returns after them, so otherwise the
        // next step would run on a server that had not agreed to it.
        if (Capabilities.IndexOf("STLS") < 0) TLSNotAvailable();
        if (SendCmd("STLS") != 220) TLSNegCmdFailed();
        TLSHandshake();
    }
};

struct Session {
    Dialogue dialogue;
    TIdSSLIOHandlerSocketOpenSSL* tls = new TIdSSLIOHandlerSocketOpenSSL;
    UpgradingClient client;
    Session(std::vector<std::string> script, TIdUseTLS mode) : dialogue(std::move(script)) {
        tls->SetTransportFactory(dialogue.Factory());
        client.SetIOHandler(tls, true);
        client.Host = "mail.test";
        // Comes after SetIOHandler, because a TLS mode is refused while the handler cannot do TLS.
        client.SetUseTLS(mode);
    }
};

TEST(ExplicitTLS, ImplicitTLSMovesThePortBetweenItsTwoValues) {
    struct Case {
        int portBefore;
        int portImplicit;
        int portAfter;
    };
    // The port moves only when it still has the default value: 110 becomes 995 and goes back,
    // while 2110, chosen by the user, stays in all modes.
    for (const Case c : {Case{110, 995, 110}, Case{2110, 2110, 2110}}) {
        UpgradingClient client;
        client.SetIOHandler(new TIdSSLIOHandlerSocketOpenSSL, true);
        client.Port = c.portBefore;
        client.SetUseTLS(utUseImplicitTLS);
        EXPECT_EQ(client.Port, c.portImplicit);
        client.SetUseTLS(utUseRequireTLS);
        EXPECT_EQ(client.Port, c.portAfter);
    }
    UpgradingClient client;
    client.SetIOHandler(new TIdSSLIOHandlerSocketOpenSSL, true);
    client.SetUseTLS(utUseImplicitTLS);
    // A handler that cannot do TLS takes the client back to plain.
    client.SetIOHandler(new TIdIOHandlerStack, true);
    // The port has to follow as well: implicit TLS had moved it to 995, and losing the mode brings
    // back 110.
    EXPECT_EQ(client.UseTLS(), utNoTLSSupport);
    EXPECT_EQ(client.Port, 110);
    try {
        client.SetUseTLS(utUseExplicitTLS);
        FAIL() << "no exception";
    } catch (const EIdTLSClientSSLIOHandlerRequred& e) {
        EXPECT_STREQ(e.what(), "SSL IOHandler is required for this setting");
    }
}

TEST(ExplicitTLS, TheModeIsFixedWhileConnected) {
    Session s({"S: 220 hello"}, utUseExplicitTLS);
    s.client.Connect();
    try {
        s.client.SetUseTLS(utNoTLSSupport);
        FAIL() << "no exception";
    } catch (const EIdTLSClientCanNotSetWhileConnected& e) {
        EXPECT_STREQ(e.what(), "This value can not be set while the client is connected.");
    }
}

TEST(ExplicitTLS, ImplicitTLSEncryptsFromTheStartTheOthersStartPlain) {
    for (const TIdUseTLS mode : {utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS}) {
        // The empty script is enough, since Connect alone is examined and no greeting is read.
        Session s({}, mode);
        s.client.Connect();
        ASSERT_EQ(s.dialogue.Connects.size(), 1u);
        EXPECT_EQ(s.dialogue.Connects[0].ImplicitTls, mode == utUseImplicitTLS);
        EXPECT_EQ(s.dialogue.Connects[0].Port, mode == utUseImplicitTLS ? 995 : 110);
    }
}

TEST(ExplicitTLS, TheUpgradeForgetsWhatWasSaidInPlainText) {
    // A reply to STLS with more lines pipelined behind it (an attacker's
    // injection) must not be read as if it had come under TLS.
    Session s(
        {"S: 220 ready", "C: STLS", "S: 220 go ahead", "S: 250 injected", "TLS", "C: NOOP", "S: 250 secure"},
        utUseRequireTLS);
    s.client.Connect();
    s.client.GetResponse(220);
    // Entered by hand because this small client has no command that asks for capabilities.
    s.client.Capabilities.Add("STLS");
    s.client.Upgrade();
    EXPECT_TRUE(s.dialogue.TlsActive);
    // The list was learned in plain text, so it may not be relied on once TLS is active.
    EXPECT_TRUE(s.client.Capabilities.Empty());
    s.client.SendCmd("NOOP", 250);
    // Comparing the code would not do: the line left over from plain text also carries 250. Only
    // the text "secure" proves that the reply came after the handshake.
    EXPECT_EQ(s.client.LastCmdResult().Text.Lines(), std::vector<std::string>{"secure"});
}

TEST(ExplicitTLS, ANoUpgradeEndsTheSessionBeforeAnythingElseIsSent) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        bool offered;
        const char* error;
    };
    const Case cases[] = {
        {"not offered", {"S: 220 ready"}, false, "SSL is not available on this server."},
        {"refused",
         {"S: 220 ready", "C: STLS", "S: 454 not now"},
         true,
         "Start SSL negotiation command failed."},
        {"handshake fails",
         {"S: 220 ready", "C: STLS", "S: 220 go",
          "TLSFAIL: The certificate of mail.test was refused: hostname mismatch."},
         true,
         "The certificate of mail.test was refused: hostname mismatch."},
    };
    for (const Case& c : cases) {
        // Explicit mode must fail just as required mode does; it may not carry on in plain text.
        for (const TIdUseTLS mode : {utUseRequireTLS, utUseExplicitTLS}) {
            SCOPED_TRACE(std::string(c.name) + (mode == utUseRequireTLS ? ", required" : ", explicit"));
            Session s(c.script, mode);
            s.client.Connect();
            s.client.GetResponse(220);
            // Without this entry Upgrade stops before sending anything, which is why the first
            // script has no "C:" line.
            if (c.offered) s.client.Capabilities.Add("STLS");
            try {
                s.client.Upgrade();
                FAIL() << "no exception";
            } catch (const EIdTLSClientException& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            EXPECT_TRUE(s.dialogue.Closed);
            EXPECT_FALSE(s.client.Connected());
            // No step of the script is left over, so the failure came at the intended point.
            EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
        }
    }
}

} // namespace
} // namespace zora
