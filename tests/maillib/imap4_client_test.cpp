// IMAP4 dialogues against a scripted server, every reply also split at every
// byte: logins in each security mode, the replies of real servers' corners,
// literals, and the commands.

#include "maillib/explicit_tls_client.h"
#include "maillib/imap4_client.h"
#include "maillib/socket_handler.h"
#include "tests/support/scripted_transport.h"

#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Dialogue;
using Script = std::vector<std::string>;

// Already names the capabilities, so the client need not ask before it logs in and LOGIN gets the
// first tag, C1.
const char* const Greeting = "S: * OK [CAPABILITY IMAP4rev1 LITERAL+ AUTH=PLAIN] Dovecot ready.";
// Each dialogue runs once with the data unsplit and once byte by byte, so no result may depend on
// where a read happens to end.
const std::size_t Chunks[] = {SIZE_MAX, 1};

Script Join(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Greeting, LOGIN and the capabilities asked after it: tags C1 and C2.
Script LoggedIn(const Script& rest) {
    // Tags count up by one with each command, so a script passed as rest has to begin at C3.
    // UIDPLUS shows up only in the answer to C2; tests that use UID EXPUNGE depend on it.
    return Join({Greeting, "C: C1 LOGIN \"joe\" \"secret\"", "S: C1 OK [CAPABILITY IMAP4rev1] Logged in",
                 "C: C2 CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS IDLE", "S: C2 OK"},
                rest);
}

// And INBOX selected with 4 messages: tag C3.
Script Selected(const Script& rest) {
    // Scripts added here begin at C4. The mailbox starts with 4 messages, the number from which
    // later EXISTS and EXPUNGE lines are counted.
    return LoggedIn(
        Join({"C: C3 SELECT \"INBOX\"", "S: * FLAGS (\\Seen \\Deleted)", "S: * 4 EXISTS", "S: * 0 RECENT",
              "S: * OK [UIDVALIDITY 1700000000] UIDs valid", "S: C3 OK [READ-WRITE] Select completed."},
             rest));
}

struct Session {
    Dialogue dialogue;
    TIdSSLIOHandlerSocketOpenSSL* io = new TIdSSLIOHandlerSocketOpenSSL;
    TIdIMAP4 client;

    explicit Session(Script script, std::size_t chunk = SIZE_MAX, TIdUseTLS mode = utNoTLSSupport)
        : dialogue(std::move(script)) {
        dialogue.MaxChunk = chunk;
        io->SetTransportFactory(dialogue.Factory());
        client.SetIOHandler(io, true);
        client.Host = "imap.test";
        // Comes after SetIOHandler, since a TLS mode needs a handler that can do TLS.
        client.SetUseTLS(mode);
        client.Username = "joe";
        client.Password = "secret";
    }
    // Tests that have already disconnected pass through here too. A plain Disconnect raises on a
    // closed client, and an exception leaving a destructor would end the program; hence the false.
    ~Session() { client.Disconnect(false); }
    // Catches commands that the script expected but the client did not send; the steps left over
    // are printed.
    void Done() { EXPECT_TRUE(dialogue.Finished()) << dialogue.Remaining(); }
};

TEST(IMAP4, LogsInInEachModeAndAsksTheCapabilitiesAfterwards) {
    struct Case {
        const char* name;
        TIdUseTLS mode;
        std::string password;
        Script script;
    };
    // The tags show which commands were sent. A greeting without capabilities costs an extra
    // CAPABILITY before LOGIN, STARTTLS makes the client ask again because the earlier list came
    // in plain text, and PREAUTH skips LOGIN. In the line-break case the literal is 3 + 2 + 15 =
    // 20 bytes, so its second line is password text and not a command.
    const Case cases[] = {
        {"capabilities in the greeting: LOGIN is C1",
         utNoTLSSupport,
         "secret",
         {Greeting, "C: C1 LOGIN \"joe\" \"secret\"", "S: C1 OK", "C: C2 CAPABILITY",
          "S: * CAPABILITY IMAP4rev1 UIDPLUS", "S: C2 OK"}},
        {"capabilities asked first",
         utNoTLSSupport,
         "secret",
         {"S: * OK ready", "C: C1 CAPABILITY", "S: * CAPABILITY IMAP4rev1", "S: C1 OK",
          "C: C2 LOGIN \"joe\" \"secret\"", "S: C2 OK", "C: C3 CAPABILITY",
          "S: * CAPABILITY IMAP4rev1 UIDPLUS", "S: C3 OK"}},
        {"a password with a blank, quotes, braces and a backslash",
         utNoTLSSupport,
         "pa ss\"{5}\\",
         {Greeting, "C: C1 LOGIN \"joe\" \"pa ss\\\"{5}\\\\\"", "S: C1 OK", "C: C2 CAPABILITY",
          "S: * CAPABILITY IMAP4rev1 UIDPLUS", "S: C2 OK"}},
        {"a password with a line break goes as a literal",
         utNoTLSSupport,
         "one\r\nC9 DELETE INBOX",
         {Greeting, "C: C1 LOGIN \"joe\" {20}", "S: + OK", "C: one", "C: C9 DELETE INBOX", "S: C1 OK",
          "C: C2 CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS", "S: C2 OK"}},
        {"STARTTLS, then the capabilities again",
         utUseRequireTLS,
         "secret",
         {"S: * OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] ready", "C: C1 STARTTLS",
          "S: C1 OK Begin TLS negotiation now.", "TLS", "C: C2 CAPABILITY",
          "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN", "S: C2 OK", "C: C3 LOGIN \"joe\" \"secret\"", "S: C3 OK",
          "C: C4 CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS", "S: C4 OK"}},
        {"explicit TLS asks the capabilities when the greeting has none",
         utUseExplicitTLS,
         "secret",
         {"S: * OK ready", "C: C1 CAPABILITY", "S: * CAPABILITY IMAP4rev1 STARTTLS", "S: C1 OK",
          "C: C2 STARTTLS", "S: C2 OK", "TLS", "C: C3 CAPABILITY", "S: * CAPABILITY IMAP4rev1", "S: C3 OK",
          "C: C4 LOGIN \"joe\" \"secret\"", "S: C4 OK", "C: C5 CAPABILITY",
          "S: * CAPABILITY IMAP4rev1 UIDPLUS", "S: C5 OK"}},
        {"PREAUTH",
         utNoTLSSupport,
         "secret",
         {"S: * PREAUTH welcome", "C: C1 CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS", "S: C1 OK"}},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : Chunks) {
            SCOPED_TRACE(std::string(c.name) + (chunk == 1 ? ", byte by byte" : ""));
            Session s(c.script, chunk, c.mode);
            s.client.Password = c.password;
            EXPECT_TRUE(s.client.Connect(true));
            EXPECT_EQ(s.client.ConnectionState(), csAuthenticated);
            // UIDPLUS stands only in the last capability list of each script, so this proves that
            // the client holds that list and not an earlier one.
            EXPECT_TRUE(s.client.HasUIDPlus());
            EXPECT_EQ(s.dialogue.TlsActive, c.mode != utNoTLSSupport);
            s.Done();
        }
    }
}

TEST(IMAP4, RefusesToLogInAndSaysWhy) {
    struct Case {
        const char* name;
        TIdUseTLS mode;
        TIdIMAP4AuthenticationType auth;
        Script script;
        std::string error;
    };
    using Auth = TIdIMAP4AuthenticationType;
    // Fits the cases where LOGIN was C1 and was refused: the client signs off with C2 before it
    // closes.
    const Script logout = {"C: C2 LOGOUT", "S: * BYE Logging out", "S: C2 OK Logout completed."};
    // Where the server answered but no login is possible, the client still sends LOGOUT. Where TLS
    // was demanded and could not be had, or the server began with BYE, nothing more goes out. The
    // bracketed response code is kept out of the error: "[UNAVAILABLE] too busy" is reported as
    // "too busy".
    const Case cases[] = {
        {"wrong password", utNoTLSSupport, Auth::atUserPass,
         Join({Greeting, "C: C1 LOGIN \"joe\" \"secret\"",
               "S: C1 NO [AUTHENTICATIONFAILED] Authentication failed."},
              logout),
         "Authentication failed."},
        {"refused without a text", utNoTLSSupport, Auth::atUserPass,
         Join({Greeting, "C: C1 LOGIN \"joe\" \"secret\"", "S: C1 NO"}, logout),
         "The server refused the login."},
        // The password never goes out where the server forbids it.
        {"LOGINDISABLED",
         utNoTLSSupport,
         Auth::atUserPass,
         {"S: * OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] ready", "C: C1 LOGOUT", "S: * BYE",
          "S: C1 OK"},
         "The server does not allow logging in with a password on this connection (LOGINDISABLED); choose a "
         "secure connection for this account."},
        {"STARTTLS not offered",
         utUseExplicitTLS,
         Auth::atUserPass,
         {Greeting},
         "SSL is not available on this server."},
        {"STARTTLS refused",
         utUseRequireTLS,
         Auth::atUserPass,
         {"S: * OK [CAPABILITY IMAP4rev1 STARTTLS] ready", "C: C1 STARTTLS", "S: C1 BAD not now"},
         "Start SSL negotiation command failed."},
        {"handshake fails",
         utUseRequireTLS,
         Auth::atUserPass,
         {"S: * OK [CAPABILITY IMAP4rev1 STARTTLS] ready", "C: C1 STARTTLS", "S: C1 OK",
          "TLSFAIL: certificate "
          "verify failed"},
         "certificate verify failed"},
        {"PREAUTH where TLS must come first",
         utUseRequireTLS,
         Auth::atUserPass,
         {"S: * PREAUTH [CAPABILITY IMAP4rev1 STARTTLS] hi"},
         "SSL is not available on this server."},
        {"SASL names what the server offers",
         utNoTLSSupport,
         Auth::atSASL,
         {"S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN AUTH=LOGIN] ready", "C: C1 LOGOUT", "S: * BYE",
          "S: C1 OK"},
         "Need SASL mechanisms to login with it!! The server offers PLAIN, LOGIN."},
        {"BYE as the greeting",
         utNoTLSSupport,
         Auth::atUserPass,
         {"S: * BYE [UNAVAILABLE] too busy"},
         "The server refused the session: too busy"},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : Chunks) {
            SCOPED_TRACE(std::string(c.name) + (chunk == 1 ? ", byte by byte" : ""));
            Session s(c.script, chunk, c.mode);
            s.client.AuthType = c.auth;
            try {
                s.client.Connect();
                ADD_FAILURE() << "no exception";
            } catch (const EIdException& e) {
                EXPECT_EQ(e.what(), c.error);
            }
            EXPECT_FALSE(s.client.Connected());
            EXPECT_TRUE(s.dialogue.Closed);
            // A refused login counts as never having begun; csUnexpectedlyDisconnected is kept for
            // sessions that break off later.
            EXPECT_EQ(s.client.ConnectionState(), csNonAuthenticated);
            s.Done();
        }
    }
}

TEST(IMAP4, GuardsStatesAndNumbersBeforeSendingAnything) {
    // LOGOUT is the only command in the script, so a guarded call that sent anything would not
    // match it.
    Session s({Greeting, "C: C1 LOGOUT", "S: * BYE", "S: C1 OK"});
    // With false the client connects but does not log in, which leaves it in the state that the
    // next call must reject.
    s.client.Connect(false);
    try {
        s.client.SelectMailBox("INBOX");
        ADD_FAILURE() << "no exception";
    } catch (const EIdConnectionStateError& e) {
        EXPECT_STREQ(e.what(),
                     "Unable to execute command, wrong connection state;Current connection state: Non "
                     "Authenticated.");
    }
    for (const char* uid : {"", "12a", "0", "-3"})
        EXPECT_THROW(s.client.UIDDeleteMsg(uid), EIdNumberInvalid) << uid;
    EXPECT_THROW(s.client.RetrieveMsgSize(0), EIdNumberInvalid);
    s.client.Disconnect();
    s.Done();
    EXPECT_FALSE(s.client.Connected());
    try {
        // Unlike the call with false in the destructor, this one reports that there is nothing
        // left to close.
        s.client.Disconnect();
        ADD_FAILURE() << "no exception";
    } catch (const EIdClosedSocket& e) {
        EXPECT_STREQ(e.what(), "Disconnected.");
    }
}

TEST(IMAP4, AnUnexpectedByeEndsTheSessionWithItsOwnError) {
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        // The server's autologout arrives while the client is idle.
        Session s(LoggedIn({"S: * BYE Disconnected for inactivity."}), chunk);
        s.client.Connect();
        try {
            // The script has no SELECT: the BYE that is already waiting must be noticed before the
            // command is sent.
            s.client.SelectMailBox("INBOX");
            ADD_FAILURE() << "no exception";
        } catch (const EIdDisconnectedProbablyIdledOut& e) {
            EXPECT_STREQ(e.what(), "Server has gracefully disconnected you, possibly because the connection "
                                   "was idle for too long.");
        }
        // A state of its own, so a caller can tell a dropped session from one that never logged
        // in.
        EXPECT_EQ(s.client.ConnectionState(), csUnexpectedlyDisconnected);
        EXPECT_FALSE(s.client.Connected());
        try {
            StringList names;
            s.client.ListMailBoxes(names);
        } catch (const EIdConnectionStateError& e) {
            EXPECT_STREQ(e.what(),
                         "Unable to execute command, wrong connection state;Current connection state: .");
        }
        s.Done();
    }
    // During a command as well.
    Session s(Selected({"C: C4 NOOP", "S: * BYE Server shutting down.", "CLOSE"}));
    s.client.Connect();
    ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
    // The BYE arrives in place of the tagged answer to C4. It must win over the close that follows
    // it, which alone would raise a different error.
    EXPECT_THROW(s.client.KeepAlive(), EIdDisconnectedProbablyIdledOut);
    EXPECT_EQ(s.client.ConnectionState(), csUnexpectedlyDisconnected);
}

TEST(IMAP4, AWriteThatFailsIsReported) {
    Session s(LoggedIn({"CLOSE"}));
    s.client.Connect();
    // No BYE was sent here, so the plain connection error comes through and not the one about
    // idling. The state afterwards is the same in both cases.
    EXPECT_THROW(s.client.KeepAlive(), EIdConnClosedGracefully);
    EXPECT_EQ(s.client.ConnectionState(), csUnexpectedlyDisconnected);
    EXPECT_FALSE(s.client.Connected());
}

TEST(IMAP4, RangeFetchMatchesLinesByMessageNumberWhateverComesUnasked) {
    // Lines are assigned by message number, not by position. The first line for message 2 has no
    // UID and only brings flags; its UID 11 comes later. Message 5 lies outside 1:4 and is left
    // out of the result, though its EXISTS line still counts.
    const Script fetch = {
        "C: C4 FETCH 1:4 (UID FLAGS)",
        // Another session's change of message 2, before the line asked for.
        "S: * 2 FETCH (FLAGS (\\Seen))",
        "S: * 1 FETCH (UID 10 FLAGS (\\Seen))",
        "S: * 5 EXISTS",
        "S: * 2 FETCH (UID 11 FLAGS ())",
        "S: * 3 FETCH (FLAGS (\\Deleted) UID 12)",
        "S: * 4 FETCH (UID 13 FLAGS (\\Seen))",
        "S: * 5 FETCH (UID 14 FLAGS ())",
        // And of message 1 after it: the newer flags hold.
        "S: * 1 FETCH (FLAGS (\\Seen \\Deleted))",
        "S: C4 OK Fetch completed.",
    };
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(Selected(fetch), chunk);
        s.client.Connect();
        ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
        StringList uids;
        StringList states;
        EXPECT_TRUE(s.client.RetrieveUIDsAndStates(1, 4, uids, states));
        EXPECT_EQ(uids.Lines(), (std::vector<std::string>{"10", "11", "12", "13"}));
        // One digit per message combines two flags: 1 is seen, 2 neither, 3 deleted, 4 both.
        // Message 1 gives 4 because its later line adds \Deleted to \Seen, and message 2 gives 2
        // because its later line clears \Seen.
        EXPECT_EQ(states.Lines(), (std::vector<std::string>{"4", "2", "3", "1"}));
        // Updated from 4 by the EXISTS line that came in the middle of the FETCH.
        EXPECT_EQ(s.client.MailBox().TotalMsgs, 5);
        s.Done();
    }
    struct Broken {
        const char* name;
        Script lines;
    };
    // In the first case there are three lines but none for message 2, so merely counting lines
    // would not notice the gap.
    const Broken broken[] = {
        {"a message unanswered",
         {"S: * 1 FETCH (UID 10 FLAGS ())", "S: * 3 FETCH (UID 12 FLAGS ())",
          "S: * 3 FETCH (FLAGS (\\Seen))"}},
        {"a line without its UID", {"S: * 1 FETCH (UID 10 FLAGS ())", "S: * 2 FETCH (FLAGS ())"}},
        {"two UIDs for one message",
         {"S: * 1 FETCH (UID 10 FLAGS ())", "S: * 2 FETCH (UID 11 FLAGS ())",
          "S: * 2 FETCH (UID 12 FLAGS ())"}},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name);
        Session s(Selected(Join(Join({"C: C4 FETCH 1:2 (UID FLAGS)"}, b.lines), {"S: C4 OK"})));
        s.client.Connect();
        ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
        StringList uids;
        StringList states;
        EXPECT_FALSE(s.client.RetrieveUIDsAndStates(1, 2, uids, states));
        // Message 1 was answered properly in all three cases, yet nothing of it may be left: the
        // two lists are read side by side, and a partial result would look complete.
        EXPECT_TRUE(uids.Empty() && states.Empty());
        s.Done();
    }
}

TEST(IMAP4, SingleFetchesTakeTheLineOfTheirMessage) {
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(
            Selected({"C: C4 FETCH 2 (UID)", "S: * 1 FETCH (UID 99)", "S: * 2 FETCH (UID 11)", "S: C4 OK",
                      "C: C5 FETCH 2 (RFC822.SIZE)", "S: * 2 FETCH (RFC822.SIZE 4096)", "S: C5 OK",
                      "C: C6 FETCH 3 (FLAGS)", "S: * 3 FETCH (FLAGS (\\Seen))",
                      "S: * 3 FETCH (FLAGS (\\Seen \\Flagged))", "S: C6 OK", "C: C7 FETCH 4 (RFC822.SIZE)",
                      "S: * 1 FETCH (RFC822.SIZE 1)", "S: C7 OK", "C: C8 FETCH 4 (UID)", "S: C8 NO gone",
                      "C: C9 FETCH 1 (RFC822.SIZE)", "S: * 1 FETCH (RFC822.SIZE lots)", "S: C9 OK"}),
            chunk);
        s.client.Connect();
        ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
        std::string uid;
        // Message 1's line comes first and has a UID too; taking the first UID seen would give 99.
        EXPECT_TRUE(s.client.GetUID(2, uid));
        EXPECT_EQ(uid, "11");
        EXPECT_EQ(s.client.RetrieveMsgSize(2), 4096);
        TIdMessageFlags flags = 0;
        EXPECT_TRUE(s.client.RetrieveFlags(3, flags));
        // Two lines came for message 3, and the later one, with \Flagged added, is the one that
        // holds.
        EXPECT_EQ(flags, mfSeen | mfFlagged);
        // The command succeeded, but the only size was for message 1. A size that was not given is
        // -1, which cannot be mistaken for an empty message.
        EXPECT_EQ(s.client.RetrieveMsgSize(4), -1);
        EXPECT_FALSE(s.client.GetUID(4, uid));
        // Cleared on failure, so the 11 from the earlier call cannot pass for the UID of message
        // 4.
        EXPECT_EQ(uid, "");
        // Here the right message did answer, but "lots" is no number. That is a malformed reply
        // and raises, where a missing one gives -1.
        EXPECT_THROW(s.client.RetrieveMsgSize(1), EIdReplyIMAP4Error);
        s.Done();
    }
}

// A message with what would fool a line reader: dots, a tagged line and a
// FETCH line of its own, 8-bit bytes, and no line break at its end.
const std::string Tricky = "Subject: tricky\r\nFrom: a@b.test\r\n\r\n.\r\n..\r\nC4 OK done\r\n"
                           "* 3 FETCH (UID 1)\r\ncaf\xC3\xA9 {12}\r\nlast";

TEST(IMAP4, LiteralsAreReadByTheirByteCount) {
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(Selected({"C: C4 FETCH 2 (RFC822)", "S: * 1 FETCH (FLAGS (\\Seen))"}), chunk);
        // Sent as raw bytes and not as "S:" lines because the message has no line break at its
        // end: " FLAGS" follows directly on its last character. The count comes from
        // Tricky.size(), so bytes are counted and the two-byte letter counts twice.
        s.dialogue.AddServerBytes("* 2 FETCH (UID 7 RFC822 {" + std::to_string(Tricky.size()) + "}\r\n" +
                                  Tricky + " FLAGS (\\Seen))\r\n");
        for (const char* line : {"S: C4 OK Fetch completed.", "C: C5 FETCH 2 (RFC822)"})
            s.dialogue.AddStep(line);
        // The same message with the items in another order: flags before the literal and the UID
        // after it. The client has to go on reading items once the literal is done.
        s.dialogue.AddServerBytes("* 2 FETCH (FLAGS (\\Seen \\Answered) RFC822 {" +
                                  std::to_string(Tricky.size()) + "}\r\n" + Tricky + " UID 7)\r\n");
        for (const char* line : {"S: C5 OK", "C: C6 FETCH 2 (RFC822.HEADER)"})
            s.dialogue.AddStep(line);
        // The count covers both header lines and the empty line: 17 + 16 + 2 = 35.
        s.dialogue.AddServerBytes(
            "* 2 FETCH (RFC822.HEADER {35}\r\nSubject: tricky\r\nFrom: a@b.test\r\n\r\n)\r\n");
        for (const char* line : {"S: C6 OK", "C: C7 FETCH 3 (RFC822)", "S: C7 OK no such message",
                                 "C: C8 FETCH 4 (RFC822)", "S: C8 NO [EXPUNGEISSUED] gone"})
            s.dialogue.AddStep(line);

        s.client.Connect();
        ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
        std::ostringstream raw;
        EXPECT_TRUE(s.client.RetrieveNoDecodeToStream(2, raw));
        // Byte for byte the same, with no line break added at the end and no dot removed.
        EXPECT_EQ(raw.str(), Tricky);
        TIdMessage msg;
        EXPECT_TRUE(s.client.Retrieve(2, msg));
        EXPECT_EQ(msg.Subject, "tricky");
        // Found behind the literal, so reading did not stop with the message text.
        EXPECT_EQ(msg.UID, "7");
        EXPECT_EQ(msg.Flags, mfSeen | mfAnswered);
        // The dots stay as they are: a literal is delimited by its count, so a line with one dot
        // does not end it and ".." is not shortened.
        EXPECT_EQ(msg.Body.Lines(), (std::vector<std::string>{".", "..", "C4 OK done", "* 3 FETCH (UID 1)",
                                                              "caf\xC3\xA9 {12}", "last"}));
        TIdMessage header;
        EXPECT_TRUE(s.client.RetrieveHeader(2, header));
        EXPECT_EQ(header.Subject, "tricky");
        EXPECT_TRUE(header.Body.Empty());
        // No message came: no empty one is made of it.
        std::ostringstream none;
        // Message 3 is answered by OK without data, message 4 by NO. Both give false and leave the
        // session usable, since the answers themselves were complete.
        EXPECT_FALSE(s.client.RetrieveNoDecodeToStream(3, none));
        EXPECT_FALSE(s.client.RetrieveNoDecodeToStream(4, none));
        EXPECT_EQ(none.str(), "");
        EXPECT_EQ(s.client.ConnectionState(), csSelected);
        s.Done();
    }
}

TEST(IMAP4, ALiteralCutShortOrTooLargeGivesAnErrorAndNothingOfTheMessage) {
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(Selected({"C: C4 FETCH 1 (RFC822)"}), chunk);
        // Announces 5000 bytes but delivers far fewer before the connection closes.
        s.dialogue.AddServerBytes("* 1 FETCH (RFC822 {5000}\r\n" + Tricky);
        s.dialogue.AddStep("CLOSE");
        s.client.Connect();
        ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
        std::ostringstream partial;
        try {
            s.client.RetrieveNoDecodeToStream(1, partial);
            ADD_FAILURE() << "no exception";
        } catch (const EIdConnClosedGracefully& e) {
            EXPECT_STREQ(e.what(), "The connection closed before the server's answer was complete.");
        }
        // The stream must not receive the part that did arrive, or a caller could store half a
        // message as a whole one.
        EXPECT_EQ(partial.str(), "");
        EXPECT_FALSE(s.client.Connected());
        EXPECT_EQ(s.client.ConnectionState(), csUnexpectedlyDisconnected);
    }
    // The server's byte count is held to the capture limit before a byte is read.
    Session s(Selected({"C: C4 FETCH 1 (RFC822)", "S: * 1 FETCH (RFC822 {5000000000}"}));
    s.client.Connect();
    ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
    // 1 << 20 is 1048576 bytes, far below the announced 5000000000, a number that would not fit
    // into 32 bits either. The script holds no byte of the literal, so the refusal has to come
    // from the count alone.
    s.io->MaxCapturedBytes = 1 << 20;
    std::ostringstream none;
    EXPECT_THROW(s.client.RetrieveNoDecodeToStream(1, none), EIdMaxCapturedBytesExceeded);
    EXPECT_EQ(none.str(), "");
    // The session cannot go on: the announced bytes would still be due, and the start of the next
    // reply could not be found.
    EXPECT_FALSE(s.client.Connected());
}

TEST(IMAP4, MailboxCommandsEncodeAndQuoteTheirNames) {
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(
            LoggedIn({"C: C3 LIST \"\" \"*\"", "S: * LIST (\\HasNoChildren) \"/\" INBOX",
                      "S: * LIST (\\HasNoChildren) \"/\" \"Entw&APw-rfe\"",
                      "S: * LIST (\\HasNoChildren) \"/\" {8}", "S: a \"b\" c",
                      "S: * LIST (\\HasChildren) \"/\" \"&BBIERQQ+BDQETwRJBDgENQ-\"",
                      "S: C3 OK List completed.", "C: C4 CREATE \"&BBIERQQ+BDQETwRJBDgENQ-/Entw&APw-rfe\"",
                      "S: C4 OK", "C: C5 CREATE \"Tom &- \\\"Jerry\\\"\"", "S: C5 NO [ALREADYEXISTS] exists",
                      "C: C6 SELECT \"Entw&APw-rfe\"", "S: * 2 EXISTS", "S: * 1 RECENT",
                      "S: * OK [ALERT] 7 EXISTS on the old server", "S: * OK [UNSEEN 2] first unseen",
                      "S: C6 OK [READ-WRITE] done", "C: C7 SELECT \"nope\"", "S: C7 NO no such mailbox"}),
            chunk);
        // Filled by the callback with the text behind "[ALERT]".
        std::vector<std::string> alerts;
        s.client.OnAlert = [&](TIdIMAP4&, const std::string& text) { alerts.push_back(text); };
        s.client.Connect();
        StringList names;
        ASSERT_TRUE(s.client.ListMailBoxes(names));
        // Callers see UTF-8 while the wire carries the encoded form: "Entw&APw-rfe" is "Entwürfe".
        // The server may write a name bare, in quotes or as a literal, and all three have to end
        // up in the list.
        EXPECT_EQ(names.Lines(), (std::vector<std::string>{"INBOX", "Entwürfe", "a \"b\" c", "Входящие"}));
        // Taken from the "/" in the LIST lines.
        EXPECT_EQ(s.client.MailBoxSeparator, '/');
        EXPECT_TRUE(s.client.CreateMailBox("Входящие/Entwürfe"));
        // On the wire "&" becomes "&-", as it otherwise opens an encoded run, and the quotes get a
        // backslash. A NO from the server is a plain false here, not an exception.
        EXPECT_FALSE(s.client.CreateMailBox("Tom & \"Jerry\""));
        ASSERT_TRUE(s.client.SelectMailBox("Entwürfe"));
        EXPECT_EQ(s.client.ConnectionState(), csSelected);
        EXPECT_EQ(s.client.MailBox().Name, "Entwürfe");
        // The alert text also contains "7 EXISTS", but inside an OK line it is only words; the
        // count has to come from "* 2 EXISTS".
        EXPECT_EQ(s.client.MailBox().TotalMsgs, 2);
        EXPECT_EQ(s.client.MailBox().RecentMsgs, 1);
        EXPECT_EQ(s.client.MailBox().FirstUnseenMsg, 2);
        EXPECT_EQ(s.client.MailBox().State, TIdMailBoxState::msReadWrite);
        EXPECT_EQ(alerts, std::vector<std::string>{"7 EXISTS on the old server"});
        EXPECT_FALSE(s.client.SelectMailBox("nope"));
        // A failed SELECT also gives up the mailbox selected before, so the client falls back to
        // the state without one.
        EXPECT_EQ(s.client.ConnectionState(), csAuthenticated);
        s.Done();
    }
}

TEST(IMAP4, StoreCopyExpungeAndTheirUIDPlusCodes) {
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(Selected({"C: C4 STORE 3,5 +FLAGS.SILENT (\\Deleted)", "S: C4 OK",
                            "C: C5 UID STORE 12 -FLAGS.SILENT (\\Seen)", "S: C5 OK",
                            "C: C6 UID STORE 12 FLAGS.SILENT (\\Answered \\Flagged \\Seen)",
                            "S: C6 NO read-only", "C: C7 UID COPY 12 \"Entw&APw-rfe\"",
                            "S: C7 OK [COPYUID 38505 12 3956] Copy completed.", "C: C8 UID EXPUNGE 12,14",
                            "S: * 3 EXPUNGE", "S: C8 OK", "C: C9 EXPUNGE", "S: * 1 EXPUNGE",
                            "S: C9 OK Expunge completed."}),
                  chunk);
        s.client.Connect();
        ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
        // If this had sent a command it would have used up C4, and the next line would no longer
        // match the script.
        EXPECT_FALSE(s.client.StoreFlags({}, TIdIMAP4StoreDataItem::sdAdd, mfDeleted)); // nothing sent
        // Only sets the flag; the messages stay in the mailbox until an EXPUNGE.
        EXPECT_TRUE(s.client.DeleteMsgs({3, 5}));
        EXPECT_TRUE(s.client.UIDStoreFlags("12", TIdIMAP4StoreDataItem::sdRemove, mfSeen));
        // \Recent belongs to the server and cannot be stored by a client, so it is missing from
        // the command. The flags go out in a fixed order, whatever the order in this expression.
        EXPECT_FALSE(s.client.UIDStoreFlags("12", TIdIMAP4StoreDataItem::sdReplace,
                                            mfSeen | mfFlagged | mfAnswered | mfRecent));
        TIdUIDPlusResult copied;
        EXPECT_TRUE(s.client.UIDCopyMsg("12", "Entwürfe", &copied));
        // The code reads validity, source UID, new UID. From "38505 12 3956" the first and the
        // last are kept; the 12 was known already.
        EXPECT_EQ(copied.UIDValidity, "38505");
        EXPECT_EQ(copied.UID, "3956");
        // An empty list sends nothing and gives false, so C8 is left for the next call.
        EXPECT_FALSE(s.client.UIDExpungeMsgs({}));
        EXPECT_TRUE(s.client.UIDExpungeMsgs({"12", "14"}));
        // The count follows the EXPUNGE lines, one message each: 4 becomes 3 here and 2 after the
        // next command.
        EXPECT_EQ(s.client.MailBox().TotalMsgs, 3);
        EXPECT_TRUE(s.client.ExpungeMailBox());
        EXPECT_EQ(s.client.MailBox().TotalMsgs, 2);
        EXPECT_TRUE(s.client.MailBox().DeletedMsgs.empty());
        s.Done();
    }
    // Without UIDPLUS there is no UID EXPUNGE to send.
    Session s({Greeting, "C: C1 LOGIN \"joe\" \"secret\"", "S: C1 OK", "C: C2 CAPABILITY",
               "S: * CAPABILITY IMAP4rev1", "S: C2 OK", "C: C3 SELECT \"INBOX\"", "S: C3 OK"});
    s.client.Connect();
    ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
    // UID EXPUNGE comes with UIDPLUS. A plain EXPUNGE in its place would also remove other
    // messages marked as deleted, so the call gives false and sends nothing.
    EXPECT_FALSE(s.client.UIDExpungeMsgs({"12"}));
    s.Done();
}

TEST(IMAP4, AppendSendsTheMessageAsALiteralAfterTheServerAsks) {
    TIdMessage msg;
    // Written with doubled dots and a closing "." line. Loading takes one dot off ("..." before x
    // becomes "..") and stops at the single dot, so neither is part of the message.
    std::istringstream text("Subject: dots\r\nFrom: a@b.test\r\n\r\n..\r\n...x\r\nend\r\n.\r\n");
    msg.LoadFromStream(text);
    msg.NoEncode = true;
    // Worked out before any session exists, because the script needs both the byte count and the
    // separate lines.
    const std::string literal = TIdIMAP4::AppendText(msg);
    EXPECT_EQ(literal, "Subject: dots\r\nFrom: a@b.test\r\n\r\n.\r\n..x\r\nend\r\n");
    Script lines;
    // Cuts the literal into script lines. It ends with CR LF, as compared above, so find succeeds
    // each time and the last step lands exactly on size(), which ends the loop.
    for (std::size_t at = 0; at < literal.size(); at = literal.find("\r\n", at) + 2)
        lines.push_back("C: " + literal.substr(at, literal.find("\r\n", at) - at));
    lines.push_back("C: "); // the end of the command line
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(LoggedIn(Join(
                      Join({"C: C3 APPEND \"Entw&APw-rfe\" (\\Seen) {" + std::to_string(literal.size()) + "}",
                            "S: + OK"},
                           lines),
                      {"S: C3 OK [APPENDUID 38505 3955] Append completed.",
                       "C: C4 APPEND \"Sent\" {" + std::to_string(literal.size()) + "}",
                       "S: C4 NO [OVERQUOTA] Quota exceeded"})),
                  chunk);
        s.client.Connect();
        TIdUIDPlusResult appended;
        // \Recent is dropped from the flags, leaving "(\Seen)". The second append passes no flags,
        // and its command has no parentheses at all.
        EXPECT_TRUE(s.client.AppendMsg("Entwürfe", msg, mfSeen | mfRecent, &appended));
        EXPECT_EQ(appended.UIDValidity, "38505");
        EXPECT_EQ(appended.UID, "3955");
        // Refused before the literal: it is never sent.
        EXPECT_FALSE(s.client.AppendMsg("Sent", msg));
        // An empty mailbox name is refused without a command; the script has no step for one.
        EXPECT_FALSE(s.client.AppendMsg("", msg));
        s.Done();
    }
}

} // namespace
} // namespace zora

namespace zora {
namespace {

// A message's FETCH data, and its completion when a tag is given.
std::string FetchLines(int number, const std::string& body, const std::string& tag) {
    // The UID is the number plus 100, so the two cannot be confused in a check. With an empty tag
    // the completion is left out and the test can place it itself.
    return "* " + std::to_string(number) + " FETCH (UID " + std::to_string(number + 100) + " RFC822 {" +
           std::to_string(body.size()) + "}\r\n" + body + ")\r\n" +
           (tag.empty() ? std::string() : tag + " OK Fetch completed.\r\n");
}

TEST(IMAP4, PlannedRetrievalsGoAheadAndAreReadInOrder) {
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE(chunk);
        Session s(Selected({"C: C4 FETCH 1 (RFC822)", "C: C5 FETCH 2 (RFC822)", "C: C6 FETCH 3 (RFC822)"}),
                  chunk);
        // The way dovecot answers commands sent ahead: the data of them all
        // before their completions.
        s.dialogue.AddServerBytes(FetchLines(1, "one\r\n", "") + "* 9 FETCH (FLAGS (\\Seen))\r\n" +
                                  FetchLines(3, Tricky, "") + "C4 OK\r\nC5 NO gone\r\nC6 OK\r\n");
        // Message 4 is asked for only after earlier answers have come in, so its command stands
        // behind them in the script.
        s.dialogue.AddStep("C: C7 FETCH 4 (RFC822)");
        s.dialogue.AddServerBytes(FetchLines(4, "four\r\n", "C7"));
        for (const char* line :
             {"C: C8 FETCH 1:2 (RFC822.SIZE)", "S: * 2 FETCH (RFC822.SIZE 20)",
              "S: * 1 FETCH (UID 5 RFC822.SIZE 10)", "S: * 3 FETCH (RFC822.SIZE 30)", "S: C8 OK"})
            s.dialogue.AddStep(line);
        s.client.Connect();
        ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
        // Allows two retrievals ahead of the current one. Asking for message 1 therefore sends C4,
        // C5 and C6 before an answer is read, as the script demands.
        s.client.PlanRetrievals({1, 2, 3, 4}, 2);
        std::ostringstream one, two, three, four;
        EXPECT_TRUE(s.client.RetrieveNoDecodeToStream(1, one));
        // The NO to C5 concerns message 2 alone. The data of message 3 arrived before it and must
        // be neither taken for message 2 nor lost.
        EXPECT_FALSE(s.client.RetrieveNoDecodeToStream(2, two));
        EXPECT_TRUE(s.client.RetrieveNoDecodeToStream(3, three));
        TIdMessage msg;
        // Retrieve follows the same plan as the raw retrieval, so the two can be mixed as long as
        // the order of the messages is kept.
        EXPECT_TRUE(s.client.Retrieve(4, msg));
        EXPECT_EQ(one.str(), "one\r\n");
        EXPECT_EQ(two.str(), "");
        EXPECT_EQ(three.str(), Tricky);
        EXPECT_EQ(msg.Body.Lines(), std::vector<std::string>{"four"});
        EXPECT_EQ(msg.UID, "104");
        std::vector<std::int64_t> sizes;
        EXPECT_TRUE(s.client.RetrieveMsgSizes(1, 2, sizes));
        // Put in order by message number although 2 was answered before 1; the unasked size of
        // message 3 is left out.
        EXPECT_EQ(sizes, (std::vector<std::int64_t>{10, 20}));
        s.Done();
    }
}

TEST(IMAP4, NothingElseGoesOutWhileAnswersSentAheadAreDue) {
    Session s(Selected({"C: C4 FETCH 1 (RFC822)", "C: C5 FETCH 2 (RFC822)", "C: C6 FETCH 3 (RFC822)"}));
    // Only C4 is answered, so two answers are still due when the following calls are made.
    s.dialogue.AddServerBytes(FetchLines(1, "one\r\n", "C4"));
    s.client.Connect();
    ASSERT_TRUE(s.client.SelectMailBox("INBOX"));
    // A limit above the number of messages is harmless: all three commands go out with the first
    // retrieval.
    s.client.PlanRetrievals({1, 2, 3}, 4);
    std::ostringstream one;
    EXPECT_TRUE(s.client.RetrieveNoDecodeToStream(1, one));
    // Its command would queue up behind the FETCH answers, whose lines would then be read as its
    // reply. The call is refused before anything is sent, and so is a new plan.
    EXPECT_THROW(s.client.KeepAlive(), EIdIMAP4Exception);
    EXPECT_THROW(s.client.PlanRetrievals({3}), EIdIMAP4Exception);
    std::ostringstream three;
    try {
        // Message 2 is next in the plan, and its answer will come before that of message 3.
        s.client.RetrieveNoDecodeToStream(3, three);
        ADD_FAILURE() << "no exception";
    } catch (const EIdIMAP4Exception& e) {
        EXPECT_STREQ(e.what(), "Message 3 was asked for out of the planned order.");
    }
    // With answers due that nobody will collect in order, the connection is closed and not left
    // half read.
    EXPECT_FALSE(s.client.Connected());
    s.Done();
}

} // namespace
} // namespace zora
