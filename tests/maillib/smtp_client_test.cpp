// SMTP dialogues against a scripted server: greeting, STARTTLS, login and
// both transactions, with the refusals a real server gives only on cue.

#include "maillib/smtp_client.h"
#include "maillib/socket_handler.h"
#include "tests/maillib/smtp_text_client.h"
#include "tests/support/scripted_transport.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Dialogue;
using Auth = TIdSMTPAuthenticationType;

// "mrose" and "tanstaaf" in Base64.
const char* const User64 = "C: bXJvc2U=";
const char* const Password64 = "C: dGFuc3RhYWY=";

// Builds the EHLO command and its reply. In a multi-line reply "250-" means that more follows and
// "250 " marks the last line: {"STARTTLS", "PIPELINING"} gives "250-smtp.test Hello",
// "250-STARTTLS", "250 PIPELINING".
std::vector<std::string> Ehlo(std::vector<std::string> capabilities) {
    std::vector<std::string> lines{"C: EHLO client.test"};
    // Without capabilities the reply must be one line with "250 "; a lone "250-" line would leave
    // the client waiting for the rest.
    if (capabilities.empty()) return {"C: EHLO client.test", "S: 250 smtp.test"};
    lines.push_back("S: 250-smtp.test Hello");
    for (std::size_t i = 0; i < capabilities.size(); ++i)
        lines.push_back((i + 1 < capabilities.size() ? "S: 250-" : "S: 250 ") + capabilities[i]);
    return lines;
}

// Strings script pieces together in the order given, which is the order the dialogue expects them
// in.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<std::string> Greeting{"S: 220 smtp.test ESMTP"};
// AUTH LOGIN asks twice, for the user name and then for the password, and each answer travels as
// Base64 on a line of its own.
const std::vector<std::string> Login{"C: AUTH LOGIN", "S: 334 VXNlcm5hbWU6",
                                     User64,          "S: 334 UGFzc3dvcmQ6",
                                     Password64,      "S: 235 2.7.0 Authentication successful"};

// Members are built from top to bottom and destroyed in reverse, so the dialogue is there for as
// long as the client may use its transport. Connecting is left to the tests, which first change
// settings or add steps.
struct Session {
    Dialogue dialogue;
    // The TLS handler serves the plain-text sessions too; the mode given to SetUseTLS decides
    // whether TLS is started.
    TIdSSLIOHandlerSocketOpenSSL* io = new TIdSSLIOHandlerSocketOpenSSL;
    test::TextSMTP client;

    explicit Session(std::vector<std::string> script, TIdUseTLS mode = utNoTLSSupport)
        : dialogue(std::move(script)) {
        io->SetTransportFactory(dialogue.Factory());
        client.SetIOHandler(io, true);
        client.Host = "smtp.test";
        client.HeloName = "client.test";
        client.SetUseTLS(mode);
        // Each session has a user name and a password, so a test that wants no login must set
        // AuthType to atNone.
        client.Username = "mrose";
        client.Password = "tanstaaf";
    }
    // Catches a client that stopped early: what is left of the script is printed with the failure.
    void Done() { EXPECT_TRUE(dialogue.Finished()) << dialogue.Remaining(); }
};

TEST(SMTP, GreetsWithEhloAndFallsBackToHelo) {
    {
        Session s(Join({Greeting, Ehlo({"PIPELINING", "AUTH LOGIN", "SIZE 100"})}));
        s.client.Connect();
        // The first line of the EHLO reply, the server's own greeting, does not count as a
        // capability.
        EXPECT_EQ(s.client.Capabilities.Lines(),
                  (std::vector<std::string>{"PIPELINING", "AUTH LOGIN", "SIZE 100"}));
        s.Done();
    }
    {
        Session s(
            Join({Greeting, {"C: EHLO client.test", "S: 502 5.5.2 no", "C: HELO client.test", "S: 250 hi"}}));
        s.client.Connect();
        // HELO brings no capability list, and nothing may be left over from the refused EHLO.
        EXPECT_TRUE(s.client.Capabilities.Empty());
        s.Done();
    }
    {
        Session s(Join({Greeting}));
        s.client.SetUseEhlo(false);
        // Steps can still be added here because nothing is read from the script until Connect.
        s.dialogue.AddStep("C: HELO client.test");
        s.dialogue.AddStep("S: 250 hi");
        s.client.Connect();
        s.Done();
    }
    struct Failure {
        const char* name;
        std::vector<std::string> script;
        int code;
    };
    // Both failures end with a QUIT before the connection closes. When EHLO and HELO are both
    // refused, the error is that of the HELO, 501, since the 500 only led to the second attempt.
    const Failure failures[] = {
        {"greeting refused", {"S: 554 5.3.2 not today", "C: QUIT", "S: 221 bye"}, 554},
        {"HELO refused",
         Join(
             {Greeting,
              {"C: EHLO client.test", "S: 500 no", "C: HELO client.test", "S: 501 no", "C: QUIT", "S: 221"}}),
         501},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        Session s(f.script);
        try {
            s.client.Connect();
            FAIL() << "no exception";
        } catch (const EIdSMTPReplyError& e) {
            EXPECT_EQ(e.ErrorCode(), f.code);
        }
        // Connect itself must close the connection when it throws; the test makes no call to
        // Disconnect.
        EXPECT_TRUE(s.dialogue.Closed);
        s.Done();
    }
}

// The step "TLS" stands for the handshake. After it the client has to send EHLO again, and the new
// list replaces the old one, so STARTTLS is gone and AUTH has appeared by the time the login picks
// its mechanism.
TEST(SMTP, StartTLSGreetsAgainAndThenLogsIn) {
    // Before TLS the server offers no AUTH; only what it says under TLS counts.
    Session s(Join({Greeting,
                    Ehlo({"STARTTLS", "PIPELINING"}),
                    {"C: STARTTLS", "S: 220 2.0.0 go ahead", "TLS"},
                    Ehlo({"PIPELINING", "AUTH PLAIN LOGIN"}),
                    Login}),
              utUseExplicitTLS);
    s.client.Connect();
    EXPECT_TRUE(s.client.Authenticate());
    EXPECT_TRUE(s.dialogue.TlsActive);
    EXPECT_EQ(s.client.Capabilities.Lines(), (std::vector<std::string>{"PIPELINING", "AUTH PLAIN LOGIN"}));
    EXPECT_TRUE(s.client.DidAuthenticate());
    // A second call returns true without sending anything; the script has no further login to
    // answer it.
    EXPECT_TRUE(s.client.Authenticate()); // once per connection
    s.Done();
}

TEST(SMTP, WhenTLSIsAskedForNothingGoesOutInPlainText) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        const char* error;
    };
    // When STARTTLS is not offered, the script still has a QUIT for the client to send. After the
    // 454 it has nothing more, so the connection can only be dropped there.
    const Case cases[] = {
        {"not offered", Join({Greeting, Ehlo({"AUTH LOGIN"}), {"C: QUIT", "S: 221"}}),
         "SSL is not available on this server."},
        {"refused", Join({Greeting, Ehlo({"STARTTLS"}), {"C: STARTTLS", "S: 454 4.7.0 TLS not available"}}),
         "Start SSL negotiation command failed."},
    };
    for (const Case& c : cases) {
        // Explicit TLS is as strict as required TLS: neither mode goes on in plain text when the
        // server can't or won't start it.
        for (const TIdUseTLS mode : {utUseRequireTLS, utUseExplicitTLS}) {
            SCOPED_TRACE(c.name);
            Session s(c.script, mode);
            // Connect succeeds in these cases, as TLS is started in Authenticate. The exception
            // has to come from there, before any AUTH line.
            s.client.Connect();
            try {
                s.client.Authenticate();
                FAIL() << "no exception";
            } catch (const EIdTLSClientException& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            EXPECT_TRUE(s.dialogue.Closed);
            EXPECT_FALSE(s.client.DidAuthenticate());
        }
    }
}

TEST(SMTP, AnAccountThatLogsInNeverSendsWithoutIt) {
    struct Case {
        const char* name;
        Auth auth;
        std::vector<std::string> capabilities;
        const char* user;
        const char* error; // empty: authenticated (or no login wanted)
    };
    const Case cases[] = {
        {"AUTH LOGIN", Auth::atDefault, {"AUTH LOGIN PLAIN"}, "mrose", ""},
        {"only AUTH PLAIN",
         Auth::atDefault,
         {"AUTH PLAIN"},
         "mrose",
         "The SMTP server does not offer AUTH LOGIN (it offers PLAIN); nothing is sent without logging in."},
        {"no AUTH at all",
         Auth::atDefault,
         {"8BITMIME"},
         "mrose",
         "The SMTP server does not offer AUTH LOGIN (it offers no AUTH); nothing is sent without logging "
         "in."},
        {"no user name",
         Auth::atDefault,
         {"AUTH LOGIN"},
         "",
         "No user name is set for logging in to the SMTP server."},
        {"no login wanted", Auth::atNone, {"AUTH LOGIN"}, "mrose", ""},
        {"SASL without mechanisms",
         Auth::atSASL,
         {"AUTH LOGIN"},
         "mrose",
         "Need SASL mechanisms to login with it!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty error alone does not mean that login lines are expected: "no login wanted" has
        // no error either, but its auth is atNone, so its script ends after the EHLO reply.
        const bool logsIn = *c.error == '\0' && c.auth == Auth::atDefault;
        Session s(Join({Greeting, Ehlo(c.capabilities), logsIn ? Login : std::vector<std::string>{}}));
        s.client.AuthType = c.auth;
        s.client.Username = c.user;
        s.client.Connect();
        std::string error;
        try {
            // With atNone this returns true as well, without a command.
            EXPECT_TRUE(s.client.Authenticate());
        } catch (const EIdException& e) {
            error = e.what();
        }
        // The string stays empty when nothing was thrown, so one comparison covers both success
        // and the exact message of a failure.
        EXPECT_EQ(error, c.error);
        // For atNone this is true too: it says that the login step is settled, not that the server
        // has accepted a password.
        EXPECT_EQ(s.client.DidAuthenticate(), error.empty());
        s.Done(); // nothing beyond the script: no mail command after a failed login
    }
}

TEST(SMTP, AWrongPasswordGivesTheServersError) {
    Session s(Join({Greeting,
                    Ehlo({"AUTH LOGIN"}),
                    {"C: AUTH LOGIN", "S: 334 VXNlcm5hbWU6", User64, "S: 334 UGFzc3dvcmQ6", Password64,
                     "S: 535 5.7.8 Authentication credentials invalid"}}));
    s.client.Connect();
    // The reply "535 5.7.8 Authentication credentials invalid" is split: the code goes into
    // ErrorCode, the enhanced code 5.7.8 is dropped and the rest is the message. The password must
    // not turn up in it, since error texts get shown and logged.
    try {
        s.client.Authenticate();
        FAIL() << "no exception";
    } catch (const EIdSMTPReplyError& e) {
        EXPECT_EQ(e.ErrorCode(), 535);
        EXPECT_STREQ(e.what(), "Authentication credentials invalid");
        EXPECT_EQ(std::string(e.what()).find("tanstaaf"), std::string::npos);
    }
}

// The transaction after the login, for atNone sessions.
std::vector<std::string> Opened(std::vector<std::string> capabilities, std::vector<std::string> rest) {
    // With atNone no login lines come between the EHLO reply and the transaction.
    return Join({Greeting, Ehlo(std::move(capabilities)), std::move(rest)});
}

// RSET goes first, so that a transaction left half done on the same connection can't leak into
// this one. The space after "MAIL FROM:" is part of the expected text, while "RCPT TO:" has none.
const std::vector<std::string> Envelope{"C: RSET", "S: 250 ok", "C: MAIL FROM: <a@x.test>",
                                        "S: 250 2.1.0 ok"};
// The tests below cut pieces out of this list by position: begin() + 2 skips DATA and the 354,
// end() - 1 leaves off the final 250. Lines added at either end would shift those cuts.
const std::vector<std::string> Data{
    "C: DATA", "S: 354 go", "C: Subject: hi", "C: ", "C: ..line", "C: .", "S: 250 2.0.0 stored"};
// The line ".line" is sent as "..line", because a leading dot is doubled on the wire; the single
// "." after it ends the data.
const std::string Text = "Subject: hi\r\n\r\n.line\r\n";

TEST(SMTP, ThePlainTransaction) {
    struct Case {
        const char* name;
        std::vector<std::string> recipients;
        std::vector<std::string> dialogue; // after the envelope
        // Whether OnFailedRecipient is set at all; without it the first refused recipient ends the
        // transaction.
        bool handlerGoesOn;
        int error; // 0: sent
    };
    const Case cases[] = {
        {"sent",
         {"b@y.test", "c@y.test"},
         Join({{"C: RCPT TO:<b@y.test>", "S: 250 ok", "C: RCPT TO:<c@y.test>", "S: 251 forwarded"}, Data}),
         false,
         0},
        {"one of two refused, no handler",
         {"bad@y.test", "c@y.test"},
         {"C: RCPT TO:<bad@y.test>", "S: 550 5.1.1 <bad@y.test>: Recipient address rejected", "C: RSET",
          "S: 250 ok"},
         false,
         550},
        {"one of two refused, the handler goes on",
         {"bad@y.test", "c@y.test"},
         Join({{"C: RCPT TO:<bad@y.test>", "S: 550 5.1.1 no", "C: RCPT TO:<c@y.test>", "S: 250 ok"}, Data}),
         true,
         0},
        {"all refused, the handler goes on",
         {"b@y.test", "c@y.test"},
         {"C: RCPT TO:<b@y.test>", "S: 550 5.1.1 no b", "C: RCPT TO:<c@y.test>", "S: 451 4.3.0 no c",
          "C: RSET", "S: 250 ok"},
         true,
         451},
        {"data refused",
         {"b@y.test"},
         {"C: RCPT TO:<b@y.test>", "S: 250 ok", "C: DATA", "S: 554 5.5.1 no valid recipients", "C: RSET",
          "S: 250 ok"},
         false,
         554},
        {"message refused",
         {"b@y.test"},
         Join({{"C: RCPT TO:<b@y.test>", "S: 250 ok"},
               {Data.begin(), Data.end() - 1},
               {"S: 552 5.3.4 too big", "C: RSET", "S: 250 ok"}}),
         false,
         552},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(Opened({"AUTH LOGIN"}, Join({Envelope, c.dialogue})));
        s.client.AuthType = Auth::atNone;
        std::vector<std::string> asked;
        if (c.handlerGoesOn)
            s.client.OnFailedRecipient = [&](TIdSMTPBase&, const std::string& address,
                                             const std::string& code, const std::string&, bool& proceed) {
                asked.push_back(address + " " + code);
                // The flag arrives as true, so a handler that leaves it alone lets the transaction
                // go on.
                EXPECT_TRUE(proceed);
            };
        s.client.Connect();
        // Stays 0 when SendText returns normally, which is what the "sent" cases expect.
        int error = 0;
        try {
            s.client.SendText("a@x.test", c.recipients, Text);
        } catch (const EIdSMTPReplyError& e) {
            error = e.ErrorCode();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(s.client.Connected()); // a refusal keeps the session
        s.Done();
    }
    // A refused sender is raised as it is.
    Session s(Opened({}, {"C: RSET", "S: 250 ok", "C: MAIL FROM: <a@x.test>", "S: 553 5.1.8 bad sender"}));
    s.client.AuthType = Auth::atNone;
    s.client.Connect();
    // In the plain transaction the script ends with the 553: unlike a refused recipient, a refused
    // sender is not followed by RSET.
    EXPECT_THROW(s.client.SendText("a@x.test", {"b@y.test"}, Text), EIdSMTPReplyError);
    s.Done();
}

TEST(SMTP, ThePipelinedTransaction) {
    // Five commands leave together before any reply is read. The server still answers each in
    // order, so every replies list below has five entries, matched by position.
    const std::vector<std::string> batch{"C: RSET", "C: MAIL FROM: <a@x.test>", "C: RCPT TO:<b@y.test>",
                                         "C: RCPT TO:<c@y.test>", "C: DATA"};
    struct Case {
        const char* name;
        std::vector<std::string> replies; // to the batch
        std::vector<std::string> after;
        bool handlerGoesOn;
        int error;
        // Whether SendText itself must have closed the connection, as distinct from leaving a
        // session that can be used again.
        bool closed;
    };
    // What can follow a refusal depends on the reply to DATA, which has already been sent. After a
    // 354 the server is waiting for a message, so RSET would be taken as text. After a 554 or 503
    // it still takes commands, and RSET keeps the session. The error is that of the cause: 450
    // from the last recipient rather than the 554 after it, 553 from the sender rather than the
    // 503s that result from it.
    const Case cases[] = {
        {"sent",
         {"S: 250 ok", "S: 250 ok", "S: 250 ok", "S: 250 ok", "S: 354 go"},
         {Data.begin() + 2, Data.end()},
         false,
         0,
         false},
        // Going on into the data would deliver to c, while the caller is told
        // the message failed: the connection is closed before any of it.
        {"one of two refused, no handler",
         {"S: 250 ok", "S: 250 ok", "S: 550 5.1.1 no b", "S: 250 ok", "S: 354 go"},
         {},
         false,
         550,
         true},
        {"one of two refused, the handler goes on",
         {"S: 250 ok", "S: 250 ok", "S: 550 5.1.1 no b", "S: 250 ok", "S: 354 go"},
         {Data.begin() + 2, Data.end()},
         true,
         0,
         false},
        {"all refused, the handler goes on: the last refusal",
         {"S: 250 ok", "S: 250 ok", "S: 550 5.1.1 no b", "S: 450 4.2.1 no c", "S: 554 no valid recipients"},
         {"C: RSET", "S: 250 ok"},
         true,
         450,
         false},
        {"sender refused",
         {"S: 250 ok", "S: 553 bad sender", "S: 503 no sender", "S: 503 no sender", "S: 503 no sender"},
         {"C: RSET", "S: 250 ok"},
         false,
         553,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(Opened({"PIPELINING"}, Join({batch, c.replies, c.after})));
        s.client.AuthType = Auth::atNone;
        s.client.SetPipeLine(true);
        // An empty handler is enough, as the flag it gets is true from the start.
        if (c.handlerGoesOn)
            s.client.OnFailedRecipient = [](TIdSMTPBase&, const std::string&, const std::string&,
                                            const std::string&, bool&) {};
        s.client.Connect();
        // Greeting and EHLO have been sent by now, so this is the index of the first send of the
        // transaction.
        const std::size_t sendsBefore = s.dialogue.Sends.size();
        int error = 0;
        try {
            s.client.SendText("a@x.test", {"b@y.test", "c@y.test"}, Text);
        } catch (const EIdSMTPReplyError& e) {
            error = e.ErrorCode();
        }
        EXPECT_EQ(error, c.error);
        // Stops the test before the next line would index past the end of Sends.
        ASSERT_GT(s.dialogue.Sends.size(), sendsBefore);
        EXPECT_EQ(s.dialogue.Sends[sendsBefore], // the batch goes out in one piece
                  "RSET\r\nMAIL FROM: <a@x.test>\r\nRCPT TO:<b@y.test>\r\nRCPT TO:<c@y.test>\r\nDATA\r\n");
        EXPECT_EQ(s.dialogue.Closed, c.closed);
        s.Done();
    }
}

TEST(SMTP, AddressesThatCouldSmuggleCommandsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::string sender;
        std::vector<std::string> recipients;
    };
    const Case cases[] = {
        {"CR LF in a recipient", "a@x.test", {"b@y.test>\r\nRCPT TO:<evil@z.test"}},
        {"LF alone", "a@x.test", {"b@y.test\nDATA"}},
        {"CR alone", "a@x.test\rRSET", {"b@y.test"}},
        {"a closing bracket", "a@x.test> SIZE=1", {"b@y.test"}},
        {"an opening bracket", "a@x.test", {"ok@y.test", "<b@y.test"}},
        {"NUL", "a@x.test", {std::string("b@y.test\0x", 10)}},
        {"another control character", "a@x.test", {"b\t@y.test"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script ends with the EHLO reply, so even the RSET that opens a transaction would be
        // one line too many.
        Session s(Opened({}, {}));
        s.client.AuthType = Auth::atNone;
        s.client.Connect();
        try {
            s.client.SendText(c.sender, c.recipients, Text);
            FAIL() << "no exception";
        } catch (const EIdSMTPInvalidAddress& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find_first_of("\r\n"), std::string::npos) << what; // safe to log
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(what.rfind("An address with a line break, a control character or an angle bracket", 0),
                      0u);
        }
        s.Done();
    }
    Session s(Opened({}, {}));
    s.client.AuthType = Auth::atNone;
    s.client.Connect();
    // A message without recipients is refused in the same way, before RSET or MAIL FROM.
    EXPECT_THROW(s.client.SendText("a@x.test", {}, Text), EIdSMTPException);
    s.Done();
}

TEST(SMTP, SignsOffAndForgetsTheLogin) {
    Session s(Join({Greeting,
                    Ehlo({"AUTH LOGIN"}),
                    Login,
                    {"C: VRFY mrose", "S: 250 2.1.5 Marshall Rose <mrose@y.test>", "C: EXPN list",
                     "S: 550 no", "C: QUIT", "S: 221 bye"}}));
    s.client.Connect();
    s.client.Authenticate();
    // The code and the enhanced code, "250 2.1.5", are cut off; the caller gets just the text.
    EXPECT_EQ(s.client.Verify("mrose"), "Marshall Rose <mrose@y.test>");
    EXPECT_THROW(s.client.Expand("list"), EIdSMTPReplyError);
    s.client.Disconnect();
    // The flag must fall with the connection, or Authenticate on the next one would return true
    // without logging in.
    EXPECT_FALSE(s.client.DidAuthenticate());
    EXPECT_TRUE(s.dialogue.Closed);
    s.Done();
}

// No connection is made here: the setters adjust each other directly. The steps build on one
// another, so each check depends on the calls before it.
TEST(SMTP, SettingsThatDependOnEachOther) {
    test::TextSMTP smtp;
    smtp.SetIOHandler(new TIdSSLIOHandlerSocketOpenSSL, true);
    smtp.SetPipeLine(true);
    EXPECT_TRUE(smtp.UseEhlo());
    smtp.SetUseTLS(utUseExplicitTLS);
    smtp.AuthType = Auth::atNone;
    // Turning EHLO off takes back what depends on its capability list: TLS by STARTTLS, pipelining
    // and the choice of login. AuthType falls from atNone to atDefault, so a caller who wants no
    // login has to set it after this call.
    smtp.SetUseEhlo(false); // no STARTTLS without EHLO
    EXPECT_EQ(smtp.UseTLS(), utNoTLSSupport);
    EXPECT_FALSE(smtp.PipeLine());
    EXPECT_EQ(smtp.AuthType, Auth::atDefault);
    // The dependency works the other way too: asking for STARTTLS turns EHLO back on.
    smtp.SetUseTLS(utUseRequireTLS);
    EXPECT_TRUE(smtp.UseEhlo());
    EXPECT_EQ(smtp.Port, 25);
    // Implicit TLS has a port of its own, so the standard port moves from 25 to 465 along with the
    // mode.
    smtp.SetUseTLS(utUseImplicitTLS);
    EXPECT_EQ(smtp.Port, 465);
}

} // namespace
} // namespace zora
