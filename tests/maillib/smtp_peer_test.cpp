// The SMTP client against the smtp-server peer on loopback, and through the
// cutting proxy.

#include "maillib/message.h"
#include "maillib/smtp_client.h"
#include "platform/net_errors.h"
#include "tests/maillib/peer_client.h"
#include "tests/maillib/smtp_text_client.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/mime_dump_json.h"

#include <atomic>
#include <memory>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::PeerPort;
using test::PeerValue;
using Auth = TIdSMTPAuthenticationType;

// A recipient no other test uses, so that what arrives for it is this test's.
std::string Recipient(const std::string& hint) {
    static std::atomic<int> counter{0};
    return hint + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@zora.test";
}

// Returns a client that is set up but not connected, so that a test can still change the password,
// host or pipelining. User name and password are filled in for atNone too, where no login uses
// them.
std::unique_ptr<test::TextSMTP> NewClient(const std::string& portKey, TIdUseTLS mode, Auth auth) {
    auto smtp = std::make_unique<test::TextSMTP>();
    test::PointAtPeer(*smtp, portKey, mode);
    smtp->HeloName = "client.zora.test";
    smtp->AuthType = auth;
    smtp->Username = PeerValue("SMTP_USER");
    smtp->Password = PeerValue("SMTP_PASSWORD");
    return smtp;
}

// A message with the lines the dot-stuffing is for, and what must arrive.
const std::string Sender = "sender@zora.test";
std::string Message(const std::string& to) {
    // On the wire the lines ".", ".." and ".x" become "..", "..." and "..x". The server takes the
    // extra dot away, so what it stores must equal this text again.
    return "From: " + Sender + "\r\nTo: " + to + "\r\nSubject: test\r\n\r\n.\r\n..\r\n.x\r\nlast\r\n";
}

std::string Big(std::size_t size) {
    std::string text = "Subject: big\r\n\r\n";
    while (text.size() < size)
        text += (text.size() % 7 == 0 ? "." : "") + std::string("line ") + std::to_string(text.size()) +
                " of a big message, long enough to be a typical line\r\n";
    return text;
}

TEST(PeerSMTP, SendsOverEveryTransport) {
    struct Case {
        const char* name;
        const char* port;
        TIdUseTLS mode;
        bool pipeline;
        Auth auth;
    };
    const Case cases[] = {
        {"STARTTLS, plain transaction", "SMTP_PORT", utUseRequireTLS, false, Auth::atDefault},
        {"STARTTLS, pipelined", "SMTP_PORT", utUseExplicitTLS, true, Auth::atDefault},
        {"implicit TLS", "SMTPS_PORT", utUseImplicitTLS, false, Auth::atDefault},
        {"no TLS, no login", "SMTP_NOTLS_PORT", utNoTLSSupport, true, Auth::atNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string to = Recipient("every");
        const std::string cc = Recipient("every-cc");
        auto smtp = NewClient(c.port, c.mode, c.auth);
        smtp->SetPipeLine(c.pipeline);
        smtp->Connect();
        // There is no call to Authenticate: SendText starts TLS and logs in by itself when the
        // settings ask for it, as the checks below confirm.
        smtp->SendText(Sender, {to, cc}, Message(to));
        if (c.mode != utNoTLSSupport) {
            // A negative index means that the entry is not in the list.
            EXPECT_LT(smtp->Capabilities.IndexOf("STARTTLS"), 0); // heard again under TLS
            EXPECT_EQ(smtp->DidAuthenticate(), true);
        }
        smtp->Disconnect();

        const std::vector<test::ReceivedMail> mails = test::ReceivedMailsTo(to);
        // Two recipients, but one mail: both were named in a single transaction, as rcptTo shows
        // below.
        ASSERT_EQ(mails.size(), 1u);
        const test::ReceivedMail& mail = mails[0];
        EXPECT_EQ(mail.data, Message(to));
        EXPECT_EQ(mail.mailFrom, Sender);
        EXPECT_EQ(mail.rcptTo, (std::vector<std::string>{to, cc}));
        // Without a login the server must have seen no user, even though the client had a name and
        // a password set.
        EXPECT_EQ(mail.authUser, c.auth == Auth::atNone ? "" : PeerValue("SMTP_USER"));
        EXPECT_EQ(mail.tls, c.mode != utNoTLSSupport);
        EXPECT_EQ(mail.helo, "client.zora.test");
    }
}

TEST(PeerSMTP, WhatArrivesIsTheWritersOutput) {
    test::TempDir temp;
    std::string binary;
    // 7 and 256 have no common factor, so the bytes run through all 256 values before they repeat.
    // The attachment therefore contains NUL, CR, LF and bytes above 127.
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>((i * 7) % 256);
    temp.write("data.bin", binary);
    for (const bool pipeline : {false, true}) {
        SCOPED_TRACE(pipeline ? "pipelined" : "plain");
        const std::string to = Recipient("writer");
        const std::string cc = Recipient("writer-cc");
        const std::string bcc = Recipient("writer-bcc");
        // Writing changes a message (its body becomes a part), so the
        // writer's output is taken from a second message made the same way.
        auto make = [&](TIdMessage& msg) {
            msg.From().Address = Sender;
            msg.From().Name = "Sender Name";
            msg.Recipients.Add().Address = to;
            msg.CCList.Add().Address = cc;
            msg.BccList.Add().Address = bcc;
            // The literal is split before the "e" because a hex escape takes in every hex digit
            // after it: "\x9Fe" would be read as one number.
            msg.Subject = "Gr\xC3\xBC\xC3\x9F"
                          "e";
            msg.Date = 37141.43090277778; // else the writer takes the time of each write
            // A fixed id, like the fixed date, keeps the two messages identical.
            msg.SetMsgId("<writer-test@zora.test>");
            msg.Body.SetText("first\r\n.\r\n..\r\n.x\r\nlast\r\n");
            msg.MessageParts.Add<TIdAttachmentFile>(temp.file("data.bin"));
        };
        TIdMessage msg;
        make(msg);
        TIdMessage same;
        make(same);
        // The client adds this header from MailAgent when it sends, so the message for comparison
        // needs it set by hand.
        same.ExtraHeaders.SetValue("X-Mailer", "Zora-Mail");
        std::ostringstream written;
        same.SaveToStream(written);

        auto smtp = NewClient("SMTP_PORT", utUseRequireTLS, Auth::atDefault);
        smtp->MailAgent = "Zora-Mail";
        smtp->SetPipeLine(pipeline);
        smtp->Connect();
        smtp->Send(msg);
        smtp->Disconnect();

        const std::vector<test::ReceivedMail> mails = test::ReceivedMailsTo(to);
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].mailFrom, Sender);
        // The blind copy must be in the envelope, or it would not be delivered.
        EXPECT_EQ(mails[0].rcptTo, (std::vector<std::string>{to, cc, bcc}));
        // The writer's output is already dot-stuffed and ends with the "." line, while the server
        // has undone both. The received text is stuffed again and given its end before the two are
        // compared.
        EXPECT_EQ(test::DotStuffed(mails[0].data) + ".\r\n", written.str());
        EXPECT_NE(mails[0].data.find("\r\nX-Mailer: Zora-Mail\r\n"), std::string::npos);
    }
}

TEST(PeerSMTP, AStoredMailGoesOutAsItWasStored) {
    // Sent without encoding, its raw lines must still be stuffed: a line "."
    // would end the data and the rest would run as commands.
    const std::string to = Recipient("stored");
    // If the line "." went out unstuffed, the server would take the next line as a real command
    // and add the second recipient.
    const std::string text = "From: " + Sender + "\r\nTo: " + to +
                             "\r\nSubject: stored\r\n\r\nline\r\n.\r\nRCPT TO:<" + Recipient("evil") +
                             ">\r\n..\r\nafter the dots\r\n";
    TIdMessage msg;
    // Both flags are set before loading, so that the text is kept raw on the way in and sent raw
    // on the way out.
    msg.NoEncode = true;
    msg.NoDecode = true;
    // Loading expects the stuffed form, so the text is stuffed first; the message then holds the
    // lines as written above.
    std::istringstream stored(test::DotStuffed(text));
    msg.LoadFromStream(stored);
    auto smtp = NewClient("SMTP_NOTLS_PORT", utNoTLSSupport, Auth::atNone);
    smtp->Connect();
    smtp->Send(msg);
    smtp->Disconnect();
    const std::vector<test::ReceivedMail> mails = test::ReceivedMailsTo(to);
    ASSERT_EQ(mails.size(), 1u);
    // Equality shows that the lines were stuffed exactly once: stuffed twice, ".." would arrive
    // with a third dot.
    EXPECT_EQ(mails[0].data, text);
}

TEST(PeerSMTP, ALoginThatCannotBeMadeSendsNothing) {
    // One address serves all the cases, so the single check at the end covers every attempt.
    const std::string to = Recipient("nologin");
    struct Case {
        const char* name;
        const char* port;
        TIdUseTLS mode;
        std::string password;
        // It also tells which exception is expected: a server's refusal comes as EIdSMTPReplyError
        // with its code, the client's own decision as EIdSMTPAuthNotAvailable, which is checked
        // against 0.
        int code; // the server's refusal; 0: the client's own
        std::string error;
    };
    const Case cases[] = {
        // A server that takes mail from anyone: the account still asks for a
        // login, so nothing goes out without one.
        {"no AUTH offered", "SMTP_NOTLS_PORT", utNoTLSSupport, PeerValue("SMTP_PASSWORD"), 0,
         "The SMTP server does not offer AUTH LOGIN (it offers no AUTH); nothing is sent without logging "
         "in."},
        {"AUTH only under TLS", "SMTP_PORT", utNoTLSSupport, PeerValue("SMTP_PASSWORD"), 538,
         "Error: Must issue a STARTTLS command first"},
        {"wrong password", "SMTPS_PORT", utUseImplicitTLS, "wrong-" + PeerValue("SMTP_PASSWORD"), 535,
         "Invalid username or password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto smtp = NewClient(c.port, c.mode, Auth::atDefault);
        smtp->Password = c.password;
        // Connecting works in every case; the login is made inside SendText, which is where the
        // failure must appear.
        smtp->Connect();
        try {
            smtp->SendText(Sender, {to}, Message(to));
            FAIL() << "no exception";
        } catch (const EIdSMTPReplyError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.what(), c.error);
        } catch (const EIdSMTPAuthNotAvailable& e) {
            EXPECT_EQ(c.code, 0);
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_FALSE(smtp->DidAuthenticate());
        smtp->Disconnect();
    }
    EXPECT_TRUE(test::ReceivedMailsTo(to).empty());
}

TEST(PeerSMTP, ARefusedRecipientGivesTheServersErrorAndNothingIsSent) {
    struct Case {
        const char* name;
        // The peer goes by the start of the address: "reject" makes
        // "reject-<pid>-<number>@zora.test", which it refuses for good, and "defer" one that it
        // puts off.
        const char* local;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"rejected", "reject", 550, ": Recipient address rejected"},
        {"deferred", "defer", 451, ": Try again later"},
    };
    for (const Case& c : cases) {
        for (const bool pipeline : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pipeline ? ", pipelined" : ""));
            const std::string refused = Recipient(c.local);
            const std::string good = Recipient("good");
            auto smtp = NewClient("SMTP_NOTLS_PORT", utNoTLSSupport, Auth::atNone);
            smtp->SetPipeLine(pipeline);
            smtp->Connect();
            try {
                // The good recipient comes first, so the server has already accepted it when the
                // second is refused. Without a handler it must get nothing all the same.
                smtp->SendText(Sender, {good, refused}, Message(good));
                FAIL() << "no exception";
            } catch (const EIdSMTPReplyError& e) {
                EXPECT_EQ(e.ErrorCode(), c.code);
                // The message starts with the address because the enhanced code before it has been
                // removed.
                EXPECT_EQ(std::string(e.what()), "<" + refused + ">" + c.text);
            }
            EXPECT_TRUE(test::ReceivedMailsTo(good).empty());
            // The session goes on after RSET; a pipelined one had to be
            // closed in the data, so it starts again.
            EXPECT_EQ(smtp->Connected(), !pipeline);
            if (pipeline) smtp->Connect();
            smtp->SendText(Sender, {good}, Message(good));
            smtp->Disconnect();
            // Exactly one: the repeated send has arrived, and the failed attempt has left nothing
            // behind it.
            EXPECT_EQ(test::ReceivedMailsTo(good).size(), 1u);
        }
    }
}

TEST(PeerSMTP, BigAndEightBitMessagesArriveIntact) {
    std::string eightBit =
        "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\nContent-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n\r\n";
    eightBit += "Grüße aus Köln, 日本語, ελληνικά\r\n";
    // Adds the 128 bytes from 0x80 to 0xFF in a row, which is not valid UTF-8, so any conversion
    // on the way would change them. The counter is an int because an unsigned char could not get
    // past 0xFF and the loop would not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        eightBit += static_cast<char>(byte);
    // A dot followed directly by a multi-byte character checks that stuffing looks at the first
    // byte of a line and leaves the rest alone.
    eightBit += "\r\n.\xC3\xA9 after a dot\r\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"20 MiB", Big(20 * 1024 * 1024)},
        {"8-bit", eightBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string to = Recipient("big");
        auto smtp = NewClient("SMTP_PORT", utUseRequireTLS, Auth::atDefault);
        smtp->Connect();
        smtp->SendText(Sender, {to}, c.text);
        smtp->Disconnect();
        const std::vector<test::ReceivedMail> mails = test::ReceivedMailsTo(to);
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].data.size(), c.text.size());
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of 20 MiB; the
        // size check before it already gives a readable hint.
        EXPECT_TRUE(mails[0].data == c.text);
    }
}

TEST(PeerSMTP, ACutInTheDataGivesAClearErrorAndTheNextSessionWorks) {
    const std::string message = Big(1024 * 1024);
    // The connection can end in two ways, by an orderly close or by a reset, and the client may
    // see a different error for each.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        test::CutOptions options;
        options.cutClient = 300000; // far beyond the envelope, well inside the data
        // One session is cut, so the second one can go through the same proxy and client without a
        // change.
        options.cutSessions = 1;
        options.reset = reset;
        test::CutProxy proxy(PeerPort("SMTP_NOTLS_PORT"), options);
        const std::string to = Recipient("cut");
        auto smtp = NewClient("SMTP_NOTLS_PORT", utNoTLSSupport, Auth::atNone);
        // NewClient has pointed the client at the peer itself, so host and port must be replaced
        // before connecting, or the proxy would be bypassed.
        smtp->Host = PeerValue("HOST");
        smtp->Port = proxy.port();
        smtp->Connect();
        try {
            smtp->SendText(Sender, {to}, message);
            FAIL() << "no exception";
        } catch (const NetError& e) { // the write, or the read of the reply behind it
            const std::string what = e.what();
            // Which of the two it is depends on timing: the client may still be writing when the
            // cut reaches it, or already waiting for the reply. Either message must name the
            // address.
            EXPECT_TRUE(what.rfind("Writing to 127.0.0.1:", 0) == 0 ||
                        what.rfind("Reading from 127.0.0.1:", 0) == 0)
                << what;
        } catch (const EIdConnClosedGracefully&) {
        }
        // The client has to notice the loss by itself, so that the Connect below can start afresh
        // on the same object.
        EXPECT_FALSE(smtp->Connected());
        // The data broke off before its final "." line, so the server must not have stored the
        // part it received.
        EXPECT_TRUE(test::ReceivedMailsTo(to).empty());

        smtp->Connect();
        smtp->SendText(Sender, {to}, message);
        smtp->Disconnect();
        const std::vector<test::ReceivedMail> mails = test::ReceivedMailsTo(to);
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_TRUE(mails[0].data == message);
    }
}

} // namespace
} // namespace zora
