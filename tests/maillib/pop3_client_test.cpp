// POP3 dialogues against a scripted server: the corners a real server does
// not show on demand.

#include "maillib/message.h"
#include "maillib/pop3_client.h"
#include "maillib/socket_handler.h"
#include "tests/support/scripted_pop3_peer.h"
#include "tests/support/scripted_transport.h"

#include <map>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Set when the build has the address sanitizer, which the memory test below needs. GCC defines a
// macro for it, Clang answers through __has_feature.
#define ZORA_HEAP_MEASURED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check is nested because a preprocessor without __has_feature could not parse the call, even
// behind a defined() in the same condition.
#define ZORA_HEAP_MEASURED 1
#endif
#endif
#ifdef ZORA_HEAP_MEASURED
// The sanitizer's allocator: what the program holds on the heap now.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zora {
namespace {

using test::Dialogue;
using Auth = TIdPOP3AuthenticationType;

// In a script "S: " marks a line from the server and "C: " one expected from the client. The APOP
// digest in the login test is computed from this timestamp and the session's password, so changing
// either one breaks that case.
const char* const Greeting = "S: +OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>";

// The greeting and a CAPA answer, then the rest of the script.
std::vector<std::string> Opening(std::vector<std::string> capabilities, std::vector<std::string> rest) {
    // The client asks for CAPA right after the greeting and before it logs in, so the scripts
    // built here start this way. Opening({"USER"}, {}) gives the greeting, "C: CAPA", "S: +OK",
    // "S: USER", "S: .". The greeting stays at index 0, where the login test puts another in its
    // place.
    std::vector<std::string> script{Greeting, "C: CAPA", "S: +OK"};
    for (const std::string& line : capabilities)
        script.push_back("S: " + line);
    script.push_back("S: .");
    script.insert(script.end(), rest.begin(), rest.end());
    return script;
}

// A client wired to a scripted dialogue instead of a network. dialogue is declared before client
// and so is destroyed after it, which keeps the transport's source alive while the client goes
// away. The status callback captures this, so a Session must stay where it was built and not be
// copied or moved.
struct Session {
    Dialogue dialogue;
    TIdSSLIOHandlerSocketOpenSSL* io = new TIdSSLIOHandlerSocketOpenSSL;
    TIdPOP3 client;
    std::vector<std::string> statusTexts;

    explicit Session(std::vector<std::string> script, TIdUseTLS mode = utNoTLSSupport)
        : dialogue(std::move(script)) {
        io->SetTransportFactory(dialogue.Factory());
        // Nothing in the session deletes io; it goes to the client with the flag set to true.
        client.SetIOHandler(io, true);
        client.Host = "pop.test";
        client.SetUseTLS(mode);
        client.Username = "mrose";
        client.Password = "tanstaaf";
        client.OnStatus = [this](TIdStatus, const std::string& text) { statusTexts.push_back(text); };
    }
    // Connected and logged in, ready for the commands of a test.
    static std::vector<std::string> LoggedIn(std::vector<std::string> rest,
                                             std::vector<std::string> capabilities = {"USER", "UIDL"}) {
        // Gives a script, not a session: the caller passes it to the constructor and still has to
        // call Connect, which uses up the steps up to "maildrop ready". The user name and password
        // must match those set in the constructor.
        std::vector<std::string> script =
            Opening(std::move(capabilities),
                    {"C: USER mrose", "S: +OK", "C: PASS tanstaaf", "S: +OK maildrop ready"});
        script.insert(script.end(), rest.begin(), rest.end());
        return script;
    }
};

TEST(POP3, TheGreetingGivesTheAPOPTimestamp) {
    struct Case {
        const char* greeting;
        const char* token;
    };
    // The token is the first stretch from "<" to the next ">", brackets included. A second one is
    // ignored, and an unclosed or reversed pair gives none.
    const Case cases[] = {
        {"S: +OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>", "<1896.697170952@dbc.mtview.ca.us>"},
        {"S: +OK Dovecot ready. <a.b@c> <second@x>", "<a.b@c>"},
        {"S: +OK Dovecot ready.", ""},
        {"S: +OK ready <but never closed", ""},
        {"S: +OK ready > backwards <", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.greeting);
        Session s({c.greeting, "C: CAPA", "S: -ERR unknown command"});
        // Without the automatic login the dialogue ends after CAPA. The refusal of CAPA is no
        // error: Connect returns, and only HasCAPA tells of it.
        s.client.AutoLogin = false;
        s.client.Connect();
        EXPECT_EQ(s.client.APOPToken(), c.token);
        EXPECT_EQ(s.client.HasAPOP(), *c.token != '\0');
        EXPECT_FALSE(s.client.HasCAPA());
        EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
    }
}

TEST(POP3, ARefusedGreetingClosesTheConnection) {
    Session s({"S: -ERR [SYS/TEMP] too busy"});
    try {
        s.client.Connect();
        FAIL() << "no exception";
    } catch (const EIdReplyPOP3Error& e) {
        // The response code in square brackets is taken off, and just the text after it becomes
        // the message.
        EXPECT_STREQ(e.what(), "too busy");
    }
    EXPECT_TRUE(s.dialogue.Closed);
}

TEST(POP3, LogsInByEachMethodAndSignsOffOnAFailure) {
    struct Case {
        const char* name;
        Auth auth;
        const char* greeting;
        std::vector<std::string> login; // after the CAPA answer
        std::string error;              // empty: logged in
    };
    // A refused login ends with QUIT and its reply, and so do the two cases that fail before a
    // login command is sent, for want of a timestamp or of mechanisms. The client must leave the
    // server properly in each of them.
    const Case cases[] = {
        {"user and password",
         Auth::atUserPass,
         Greeting,
         {"C: USER mrose", "S: +OK", "C: PASS tanstaaf", "S: +OK maildrop has 2 messages"},
         ""},
        // The digest of RFC 1939's own example.
        {"APOP", Auth::atAPOP, Greeting, {"C: APOP mrose c4c9334bac560ecc979e58001b3e22fb", "S: +OK"}, ""},
        {"wrong password",
         Auth::atUserPass,
         Greeting,
         {"C: USER mrose", "S: +OK", "C: PASS tanstaaf", "S: -ERR [AUTH] Authentication failed.", "C: QUIT",
          "S: +OK bye"},
         "Authentication failed."},
        {"APOP without a timestamp",
         Auth::atAPOP,
         "S: +OK ready",
         {"C: QUIT", "S: +OK"},
         "Server do not support APOP (no timestamp)"},
        {"SASL without mechanisms",
         Auth::atSASL,
         Greeting,
         {"C: QUIT", "S: +OK"},
         "Need SASL mechanisms to login with it!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> script = Opening({"USER"}, c.login);
        // Opening always puts Greeting first; the case without a timestamp needs another one.
        script[0] = c.greeting;
        Session s(script);
        s.client.AuthType = c.auth;
        std::string error;
        try {
            s.client.Connect();
        } catch (const EIdException& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(s.client.Connected(), c.error.empty());
        EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
        // Login data never reaches a status text or an error a log may show.
        for (const std::string& text : s.statusTexts)
            EXPECT_EQ(text.find("tanstaaf"), std::string::npos) << text;
        EXPECT_EQ(error.find("tanstaaf"), std::string::npos);
    }
}

TEST(POP3, AfterSTLSItAsksCAPAAgain) {
    // Before TLS the server (or someone in between) offers only USER; under
    // TLS it offers SASL too. Only the second answer counts.
    Session s(Opening({"USER", "STLS"},
                      {"C: STLS", "S: +OK Begin TLS negotiation now.", "TLS", "C: CAPA", "S: +OK", "S: USER",
                       "S: SASL PLAIN", "S: .", "C: USER mrose", "S: +OK", "C: PASS tanstaaf", "S: +OK"}),
              utUseExplicitTLS);
    s.client.Connect();
    EXPECT_TRUE(s.dialogue.TlsActive);
    // STLS is missing from the list, which shows that the second answer replaced the first and was
    // not added to it.
    EXPECT_EQ(s.client.Capabilities.Lines(), (std::vector<std::string>{"USER", "SASL PLAIN"}));
    EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
}

TEST(POP3, WhenTLSIsAskedForNoLoginGoesOutInPlainText) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        const char* error;
    };
    const Case cases[] = {
        {"STLS not offered", Opening({"USER"}, {}), "SSL is not available on this server."},
        {"STLS refused", Opening({"STLS"}, {"C: STLS", "S: -ERR not now"}),
         "Start SSL negotiation command failed."},
    };
    for (const Case& c : cases) {
        // Both modes must fail in the same way: utUseExplicitTLS does not fall back to a plain
        // session either. The script is copied into each Session, so it serves twice.
        for (const TIdUseTLS mode : {utUseRequireTLS, utUseExplicitTLS}) {
            SCOPED_TRACE(c.name);
            Session s(c.script, mode);
            try {
                s.client.Connect();
                FAIL() << "no exception";
            } catch (const EIdTLSClientException& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            EXPECT_TRUE(s.dialogue.Closed);
            // The scripts have no USER step, so a finished dialogue shows that the client gave up
            // before the login.
            EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
        }
    }
}

TEST(POP3, ImplicitTLSIsOnFromTheFirstByte) {
    Session s(Opening({"USER"}, {"C: USER mrose", "S: +OK", "C: PASS tanstaaf", "S: +OK"}), utUseImplicitTLS);
    s.client.Connect();
    // The test has to stop here if there was no connect, since the next lines read element 0.
    ASSERT_EQ(s.dialogue.Connects.size(), 1u);
    EXPECT_TRUE(s.dialogue.Connects[0].ImplicitTls);
    // The session sets no port, so 995, the standard port for POP3 over TLS, comes from the client
    // for this mode.
    EXPECT_EQ(s.dialogue.Connects[0].Port, 995);
}

TEST(POP3, ALoginWithALineBreakIsRefusedBeforeItIsSent) {
    Session s(Opening({"USER"}, {"C: QUIT", "S: +OK"}));
    // Sent as it is, this name would reach the server as two commands, USER and DELE. The script
    // allows only QUIT after CAPA, so a USER line would not fit it.
    s.client.Username = "mrose\r\nDELE 1";
    try {
        s.client.Connect();
        FAIL() << "no exception";
    } catch (const EIdCommandHasLineBreak& e) {
        // The error must not repeat the refused text, which is login data.
        EXPECT_EQ(std::string(e.what()).find("DELE"), std::string::npos);
    }
    EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
}

TEST(POP3, CountsAndSizesFromTheReplies) {
    struct Case {
        const char* reply;
        int count;      // STAT
        long long size; // LIST 1
    };
    // The same reply answers both commands: STAT takes the first number as the count, LIST 1 the
    // second as the size. "+OK 2 320" gives 2 and 320. Extra blanks are skipped. A size that is
    // missing, negative or not a number gives -1, which keeps it apart from a real size of 0; a
    // missing count gives 0.
    const Case cases[] = {
        {"S: +OK 2 320", 2, 320},  {"S: +OK 0 0", 0, 0},    {"S: +OK", 0, -1},      {"S: +OK 7", 7, -1},
        {"S: +OK  3  99 ", 3, 99}, {"S: +OK 1 big", 1, -1}, {"S: +OK 4 -9", 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Session s(Session::LoggedIn({"C: STAT", c.reply, "C: LIST 1", c.reply}));
        s.client.Connect();
        EXPECT_EQ(s.client.CheckMessages(), c.count);
        EXPECT_EQ(s.client.RetrieveMsgSize(1), c.size);
    }
    Session s(Session::LoggedIn(
        {"C: STAT", "S: +OK many", "C: LIST 9", "S: -ERR no such message", "C: NOOP", "S: +OK"}));
    s.client.Connect();
    // A count that is no number throws, unlike one that is missing, which was 0 above.
    EXPECT_THROW(s.client.CheckMessages(), EIdPOP3Exception);
    EXPECT_THROW(s.client.RetrieveMsgSize(9), EIdReplyPOP3Error);
    s.client.KeepAlive(); // a refusal leaves the session usable
}

TEST(POP3, TheSizesOfTheWholeMailbox) {
    Session s(Session::LoggedIn({"C: LIST", "S: +OK 4 messages", "S: 1 120", "S: 2  340", "S: 3", "S: 5 big",
                                 "S: .", "C: LIST", "S: -ERR not now"}));
    s.client.Connect();
    // Asked in any order, repeated, or not listed at all.
    std::vector<std::int64_t> sizes;
    // One LIST serves the whole request, and the results stand in the order asked. Message 3 has
    // no size, 5 has one that is not a number and 4 is not listed, so each gives -1; 2 is asked
    // for twice and gives 340 twice.
    EXPECT_TRUE(s.client.RetrieveMsgSizes({2, 1, 3, 5, 4, 2}, sizes));
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{340, 120, -1, -1, -1, 340}));
    std::vector<std::int64_t> none;
    // A refused LIST is reported by the return value and not by an exception, unlike the refusal
    // for a single message.
    EXPECT_FALSE(s.client.RetrieveMsgSizes({1}, none));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
}

// Server lines of a RETR reply: "+OK", the body lines, ".".
std::vector<std::string> Message(const std::string& body) {
    return {
        "S: +OK",
        "S: " + body,
        "S: .",
    };
}

// Flattens groups of steps into one script, so that commands and whole replies can be listed in
// the order in which they cross the line.
std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(POP3, PipelinedRetrievalsComeInOrderAndARefusalFailsOnlyItsOwn) {
    // Two ahead: RETR 1 to 3 go out before the first reply is there, RETR 4
    // and 5 once two are read. A client that waited for each reply would
    // find none and time out.
    const std::vector<std::string> script = Joined({
        {"C: RETR 1", "C: RETR 2", "C: RETR 3"},
        Message("one"),
        {"S: -ERR [SYS/TEMP] message 2 is gone"},
        {"C: RETR 4", "C: RETR 5"},
        Message("..three"),
        Message("four"),
        Message("five"),
        {"C: QUIT", "S: +OK"},
    });
    // With a chunk of 1 the replies come byte by byte, with SIZE_MAX several can come in one read.
    // The client has to find the border between replies in both cases and keep what belongs to the
    // next one.
    for (const std::size_t chunk : {std::size_t(1), SIZE_MAX}) {
        SCOPED_TRACE(chunk);
        Session s(Session::LoggedIn(script, {"USER", "PIPELINING", "UIDL"}));
        s.dialogue.MaxChunk = chunk;
        s.client.Connect();
        ASSERT_TRUE(s.client.CanPipeline());
        // The 2 is the number of retrievals sent ahead of the one being read, so the first call to
        // RetrieveRaw sends three commands.
        s.client.PlanRetrievals({1, 2, 3, 4, 5}, 2);
        std::string message = "untouched";
        EXPECT_TRUE(s.client.RetrieveRaw(1, message));
        EXPECT_EQ(message, "one\r\n");
        // A refused retrieval returns false and leaves the string alone, so the text of message 1
        // is still there. The replies to the later commands must still go to their own messages.
        EXPECT_FALSE(s.client.RetrieveRaw(2, message));
        EXPECT_EQ(message, "one\r\n");
        for (const auto& [number, body] : {std::pair{3, ".three"}, {4, "four"}, {5, "five"}}) {
            EXPECT_TRUE(s.client.RetrieveRaw(number, message));
            EXPECT_EQ(message, body + std::string("\r\n"));
        }
        // All answered: the session goes on as usual.
        s.client.Disconnect();
        EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
        // The last three sends are the first batch, the pair RETR 4 and 5, and QUIT. The one at
        // size - 3 must hold all three commands, which shows that they went out together and not
        // one by one.
        EXPECT_EQ(s.dialogue.Sends.at(s.dialogue.Sends.size() - 3), "RETR 1\r\nRETR 2\r\nRETR 3\r\n");
    }
}

TEST(POP3, WithoutPipeliningEachRetrievalWaitsForItsReply) {
    Session s(Session::LoggedIn(
        Joined({{"C: RETR 1"}, Message("one"), {"C: RETR 2"}, Message("two"), {"C: DELE 1", "S: +OK"}})));
    s.client.Connect();
    EXPECT_FALSE(s.client.CanPipeline());
    // A plan may be made without PIPELINING among the capabilities; it then sends nothing ahead,
    // and RETR 2 follows the reply to RETR 1.
    s.client.PlanRetrievals({1, 2});
    std::string message;
    EXPECT_TRUE(s.client.RetrieveRaw(1, message));
    EXPECT_TRUE(s.client.RetrieveRaw(2, message));
    EXPECT_EQ(message, "two\r\n");
    // Both replies have been read, so the deletion is allowed here, while in the next test it is
    // refused with replies still due.
    EXPECT_TRUE(s.client.Delete(1));
    EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
}

TEST(POP3, RepliesStillDueLeaveNoRoomForAnotherCommand) {
    const std::vector<std::string> pipelined = {"USER", "PIPELINING"};
    const std::vector<std::string> sent = {"C: RETR 1", "C: RETR 2", "C: RETR 3"};
    {
        SCOPED_TRACE("a stop: the connection closes without QUIT, which would be read as a reply");
        Session s(Session::LoggedIn(Joined({sent, Message("one"), Message("two")}), pipelined));
        s.client.Connect();
        // Without a second argument the plan still sends all three commands at once here, so two
        // replies are due after the first message is read.
        s.client.PlanRetrievals({1, 2, 3});
        std::string message;
        EXPECT_TRUE(s.client.RetrieveRaw(1, message));
        // Neither a deletion nor any other command may go out now.
        EXPECT_THROW(s.client.Delete(1), EIdPOP3Exception);
        // The refused deletion did not end the session, so it is closed here. The script has
        // neither a DELE nor a QUIT step.
        s.client.Disconnect();
        EXPECT_TRUE(s.dialogue.Closed);
        EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
    }
    {
        SCOPED_TRACE("a message asked for out of the planned order");
        Session s(Session::LoggedIn(Joined({sent, Message("one")}), pipelined));
        s.client.Connect();
        s.client.PlanRetrievals({1, 2, 3});
        std::string message;
        EXPECT_TRUE(s.client.RetrieveRaw(1, message));
        // The next reply on the line belongs to message 2 and would be taken for message 3. The
        // client closes the connection by itself in this case, and the string keeps the text of
        // message 1.
        EXPECT_THROW(s.client.RetrieveRaw(3, message), EIdPOP3Exception);
        EXPECT_EQ(message, "one\r\n");
        EXPECT_TRUE(s.dialogue.Closed);
    }
    {
        SCOPED_TRACE("the connection breaks with replies due");
        Session s(Session::LoggedIn(Joined({sent, Message("one"), {"S: +OK", "S: half of two"}, {"CLOSE"}}),
                                    pipelined));
        s.client.Connect();
        s.client.PlanRetrievals({1, 2, 3});
        std::string message;
        EXPECT_TRUE(s.client.RetrieveRaw(1, message));
        // Half of message 2 had arrived before the break. It is dropped, and the string still
        // holds message 1.
        EXPECT_THROW(s.client.RetrieveRaw(2, message), EIdConnClosedGracefully);
        EXPECT_EQ(message, "one\r\n");
        EXPECT_TRUE(s.dialogue.Closed);
        EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
    }
}

TEST(POP3, UniqueIdsOfAllOrOne) {
    Session s(Session::LoggedIn({"C: UIDL", "S: +OK", "S: 1 whqtswO00WBw418f9t5JxYwZ",
                                 "S: 2 QhdPYR:00WBw1Ph7x7", "S: .", "C: UIDL 2",
                                 "S: +OK 2 QhdPYR:00WBw1Ph7x7", "C: UIDL 3", "S: -ERR no such message"}));
    s.client.Connect();
    CapturedLines all;
    EXPECT_TRUE(s.client.UIDL(all));
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.end()),
              (std::vector<std::string>{"1 whqtswO00WBw418f9t5JxYwZ", "2 QhdPYR:00WBw1Ph7x7"}));
    CapturedLines one;
    // With a number the server answers in one line, and the captured line is that reply without
    // its "+OK ". So it has the same form as a line of the full listing.
    EXPECT_TRUE(s.client.UIDL(one, 2));
    EXPECT_EQ(std::vector<std::string>(one.begin(), one.end()),
              std::vector<std::string>{"2 QhdPYR:00WBw1Ph7x7"});
    // A refusal gives false and leaves the line captured before in place, hence the count of 1
    // below.
    EXPECT_FALSE(s.client.UIDL(one, 3));
    EXPECT_EQ(one.Count(), 1u);
}

TEST(POP3, RetrievesAMessageWithItsDotStuffingUndone) {
    // Chunks of 1 and 5 bytes split line ends and dots between reads, so undoing the stuffing must
    // not depend on a line being there as a whole.
    for (const std::size_t chunk : {std::size_t(1), std::size_t(5), SIZE_MAX}) {
        SCOPED_TRACE(chunk);
        Session s(Session::LoggedIn({"C: RETR 1", "S: +OK 60 octets", "S: Subject: dots", "S: ", "S: ..",
                                     "S: ..x", "S: .y", "S: ...", "S: last", "S: .", "C: RETR 2",
                                     "S: -ERR no such message", "C: DELE 1", "S: +OK", "C: QUIT", "S: +OK"}));
        s.dialogue.MaxChunk = chunk;
        s.client.Connect();
        std::ostringstream message;
        EXPECT_TRUE(s.client.RetrieveRaw(1, message));
        // A leading dot is dropped only before another dot: ".." gives ".", "..x" gives ".x" and
        // "..." gives "..", while ".y", which the server failed to stuff, stays as it is. Only a
        // line with nothing but one dot ends the message.
        EXPECT_EQ(message.str(), "Subject: dots\r\n\r\n.\r\n.x\r\n.y\r\n..\r\nlast\r\n");
        std::ostringstream none;
        EXPECT_FALSE(s.client.RetrieveRaw(2, none));
        EXPECT_EQ(none.str(), "");
        EXPECT_TRUE(s.client.Delete(1));
        s.client.Disconnect();
        EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
    }
}

TEST(POP3, TheHeaderAloneAndTheSessionStaysInStep) {
    Session s(Session::LoggedIn({"C: TOP 1 0", "S: +OK", "S: Subject: first", "S: From: a@x.test",
                                 "S: ", "S: .", "C: TOP 2 0", "S: +OK", "S: Subject: no empty line",
                                 "S: a body line", "S: ..another", "S: .", "C: TOP 3 0",
                                 "S: -ERR no such message", "C: NOOP", "S: +OK"}));
    s.client.Connect();
    TIdMessage msg;
    // The old subject must not survive: the same object is used for several messages, and each
    // header replaces what the last one left.
    msg.Subject = "left over";
    ASSERT_TRUE(s.client.RetrieveHeader(1, msg));
    EXPECT_EQ(msg.Headers.Lines(), (std::vector<std::string>{"Subject: first", "From: a@x.test"}));
    EXPECT_EQ(msg.Subject, "first");
    ASSERT_TRUE(s.client.RetrieveHeader(2, msg));
    // This message has no empty line between header and body. The two body lines do not show up as
    // headers, yet they must be read up to the final dot, or the next command would take them for
    // its reply.
    EXPECT_EQ(msg.Headers.Lines(), std::vector<std::string>{"Subject: no empty line"});
    // A refused TOP throws, unlike a refused RETR, which returns false. KeepAlive then shows that
    // the session can still be used.
    EXPECT_THROW(s.client.RetrieveHeader(3, msg), EIdReplyPOP3Error);
    s.client.KeepAlive();
    EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
}

TEST(POP3, AMessageThatDoesNotArriveWholeIsNotPassedOn) {
    struct Case {
        const char* name;
        std::string after; // server bytes after "+OK"
        bool close;
    };
    const Case cases[] = {
        {"closed between lines", "Subject: cut\r\n\r\nhalf of it\r\n", true},
        {"closed inside a line", "Subject: cut\r\n\r\nhalf of", true},
        {"the server stops talking", "Subject: cut\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(Session::LoggedIn({"C: RETR 1", "S: +OK"}));
        // Raw bytes are used because a message cut inside a line has no line end, and the server
        // bytes must stop exactly there.
        s.dialogue.AddServerBytes(c.after);
        if (c.close) s.dialogue.AddStep("CLOSE");
        s.client.Connect();
        std::ostringstream message;
        // A closed connection and a server that falls silent may raise different errors, so the
        // common base is expected. In the silent case there is no CLOSE step, and the client must
        // give up waiting by itself.
        EXPECT_THROW(s.client.RetrieveRaw(1, message), EIdException);
        EXPECT_EQ(message.str(), "");
        // The rest of the message can never be read as a reply.
        EXPECT_FALSE(s.client.Connected());
        EXPECT_TRUE(s.dialogue.Closed);
    }
}

// Many short lines: a listing of one-character ids, and a capability list
// past what a reply may hold.
std::string ShortLines(int count, const std::string& tail) {
    std::string lines = "+OK\r\n";
    for (int n = 1; n <= count; ++n)
        lines += std::to_string(n) + tail + "\r\n";
    return lines + ".\r\n";
}

TEST(POP3, AListingOfShortLinesTakesLittleMoreMemoryThanItsBytes) {
#ifndef ZORA_HEAP_MEASURED
    GTEST_SKIP() << "the heap is measured by the sanitizer's allocator";
#else
    constexpr int Lines = 300000;
    const std::string listing = ShortLines(Lines, " x");
    test::ScriptedPop3Peer server(
        {{"CAPA", "-ERR\r\n"}, {"USER", "+OK\r\n"}, {"PASS", "+OK\r\n"}, {"UIDL", listing}});
    TIdPOP3 client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    client.Username = "u";
    client.Password = "p";
    client.Connect();
    // Measured after Connect, so that the connection's own buffers and the listing held by the
    // test are not counted.
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    CapturedLines uidl;
    ASSERT_TRUE(client.UIDL(uidl));
    const std::size_t held = __sanitizer_get_current_allocated_bytes() - before;
    EXPECT_EQ(uidl.Count(), std::size_t{Lines});
    EXPECT_EQ(*uidl.begin(), "1 x");
    // The listing has about 2.9 MB, so the bound is about 4.3 MB. One std::string of 32 bytes for
    // each of the 300000 lines would take 9.6 MB before any text, so this fails if the lines are
    // stored one by one in such objects.
    EXPECT_LT(held, listing.size() + listing.size() / 2)
        << "the listing weighs " << listing.size() << " bytes";
    client.Disconnect();
#endif
}

TEST(POP3, CapabilitiesPastWhatAReplyMayHoldAreRefused) {
    Session s({Greeting, "C: CAPA"});
    // From 10 on, a line takes at least four bytes with its CR LF, and from 100 on at least five,
    // so a quarter of IdMaxReplyBytes in lines goes past the limit although every single line is
    // short.
    s.dialogue.AddServerBytes(ShortLines(static_cast<int>(IdMaxReplyBytes / 4), ""));
    EXPECT_THROW(s.client.Connect(), EIdMaxCapturedBytesExceeded);
    EXPECT_FALSE(s.client.Connected());
    // Nothing of the refused list is kept, not even the lines that came before the limit was
    // reached.
    EXPECT_TRUE(s.client.Capabilities.Empty());
    // The bound of every other capture is the handler's own again.
    EXPECT_EQ(s.client.IOHandler()->MaxCapturedBytes, IdMaxCapturedBytesDefault);
}

} // namespace
} // namespace zora
