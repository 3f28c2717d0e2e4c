/*
 * Drives a command connection against a scripted server and checks replies, errors, sign-off and
 * event reporting. A Session turns its script into a Dialogue, hooks the dialogue's transport
 * factory into the handler and connects, so a test starts with an open connection. In a script
 * "S:" is a line the server sends, "C:" a line the client has to send, and "CLOSE" ends the
 * connection. The tests then issue commands, compare codes, texts and exceptions, and ask the
 * dialogue whether the script was used up or the transport was closed.
 */
#include "maillib/command_connection.h"
#include "maillib/socket_handler.h"
#include "maillib/tcp_stream.h"
#include "tests/support/scripted_transport.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Dialogue;

class TestConnection : public TIdTCPClient {
public:
    TestConnection() : TIdTCPClient(MakeReply<TIdReplyRFC>) {}
    int signOffs = 0;

protected:
    // Counts before sending, so a sign-off that fails halfway is still counted.
    void DisconnectNotifyPeer() override {
        ++signOffs;
        SendCmd("QUIT", 221);
    }
};

// A client connected to a scripted server.
struct Session {
    // Members are destroyed in reverse order: the client goes first, while the dialogue its
    // transport came from still exists.
    Dialogue dialogue;
    TIdIOHandlerStack* io = new TIdIOHandlerStack;
    TestConnection client;
    explicit Session(std::vector<std::string> script, std::size_t chunk = SIZE_MAX)
        : dialogue(std::move(script)) {
        dialogue.MaxChunk = chunk;
        // Has to come before Connect, which is where the transport is first needed.
        io->SetTransportFactory(dialogue.Factory());
        client.SetIOHandler(io, true);
        client.Host = "smtp.test";
        client.Port = 25;
        client.Connect();
    }
};

TEST(CommandConnection, ReadsRepliesSplitAtEveryByte) {
    // A chunk of 1 delivers byte by byte and so even parts a CR from its LF; SIZE_MAX sets no
    // limit.
    for (const std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(7), SIZE_MAX}) {
        SCOPED_TRACE(chunk);
        Session s({"S: 220 smtp.test ready", "C: EHLO me", "S: 250-smtp.test", "S: 250-PIPELINING",
                   "S: 250 SIZE 100", "C: NOOP", "S: ", "S: \t", "S: 250 ok"},
                  chunk);
        EXPECT_EQ(s.client.GetResponse(220), 220);
        EXPECT_EQ(s.client.SendCmd("EHLO me", 250), 250);
        // Code and separator are cut off: "250-PIPELINING" leaves "PIPELINING".
        EXPECT_EQ(s.client.LastCmdResult().Text.Lines(),
                  (std::vector<std::string>{"smtp.test", "PIPELINING", "SIZE 100"}));
        // Empty lines before a reply are skipped.
        EXPECT_EQ(s.client.SendCmd("NOOP"), 250);
        EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
    }
}

TEST(CommandConnection, AcceptedCodes) {
    Session s({"C: A", "S: 500 no", "C: B", "S: 500 no", "C: C", "S: 251 forwarded", "C: D", "S: 250 ok",
               "C: E", "S: 252 maybe"});
    // With -1 any code is accepted, so the 500 is returned; the same reply raises below, where 250
    // is demanded.
    EXPECT_EQ(s.client.SendCmd("A", -1), 500);
    try {
        s.client.SendCmd("B", 250);
        FAIL() << "no exception";
    } catch (const EIdReplyRFCError& e) {
        EXPECT_EQ(e.ErrorCode(), 500);
        EXPECT_STREQ(e.what(), "no");
    }
    EXPECT_EQ(s.client.SendCmd("C", {250, 251}), 251);
    EXPECT_EQ(s.client.SendCmd("D", std::string("250")), "250");
    EXPECT_THROW(s.client.SendCmd("E", std::string("250")), EIdReplyRFCError);
    // The rejected reply is kept despite the exception, so a caller can still look at the 252.
    EXPECT_EQ(s.client.LastCmdResult().NumericCode(), 252);
}

TEST(CommandConnection, BrokenAndHostileReplies) {
    {
        Session s({"C: NOOP", "S: plain words"});
        EXPECT_THROW(s.client.SendCmd("NOOP"), EIdException);
    }
    {
        Session s({"C: NOOP"}); // the server never answers
        EXPECT_THROW(s.client.SendCmd("NOOP"), EIdReadTimeout);
        // Its answer may still come: it must never pass for the next one's.
        EXPECT_FALSE(s.client.Connected());
        EXPECT_TRUE(s.dialogue.Closed);
    }
    {
        Session s({"C: EHLO x", "S: 250-first", "CLOSE"});
        try {
            s.client.SendCmd("EHLO x");
            FAIL() << "no exception";
        } catch (const EIdConnClosedGracefully& e) {
            EXPECT_STREQ(e.what(), "Connection closed in the middle of a reply.");
        }
    }
    {
        // An endless reply is refused once it passes the bound, and so is a
        // flood of empty lines before one.
        std::vector<std::string> script{"C: EHLO x"};
        // A line is 4 + 60 characters plus CR LF, 66 bytes, so the script offers about 1.3 million
        // bytes without ever sending a final "250 " line.
        for (int i = 0; i < 20000; ++i)
            script.push_back("S: 250-" + std::string(60, 'x'));
        Session s(script);
        EXPECT_THROW(s.client.SendCmd("EHLO x"), EIdReplyTooLarge);
        Session blank({"C: NOOP"});
        // Raw bytes, so these are bare LFs without CR; each counts as an empty line, and no reply
        // follows them.
        blank.dialogue.AddServerBytes(std::string(IdMaxReplyBytes, '\n'));
        EXPECT_THROW(blank.client.SendCmd("NOOP"), EIdReplyTooLarge);
    }
}

TEST(CommandConnection, WithoutAHandlerItIsNotConnected) {
    TestConnection client;
    try {
        client.SendCmd("NOOP");
        FAIL() << "no exception";
    } catch (const EIdNotConnected& e) {
        EXPECT_STREQ(e.what(), "Not Connected");
    }
    EXPECT_FALSE(client.Connected());
    client.Disconnect(); // nothing to do, nothing raised
    EXPECT_THROW(client.CheckForGracefulDisconnect(), EIdNotConnected);
}

TEST(CommandConnection, DisconnectSignsOffOnceAndClosesAlways) {
    Session s({"C: QUIT", "S: 221 bye"});
    int disconnected = 0;
    s.client.OnDisconnected = [&] { ++disconnected; };
    s.client.Disconnect();
    EXPECT_EQ(s.client.signOffs, 1);
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(s.dialogue.Closed);
    // The script holds a single QUIT; a second disconnect must neither send another nor raise the
    // event again.
    s.client.Disconnect();
    EXPECT_EQ(s.client.signOffs, 1);
    EXPECT_EQ(disconnected, 1);

    // A sign-off the server breaks off still closes, without an error.
    Session broken({"C: QUIT", "CLOSE"});
    broken.client.Disconnect();
    EXPECT_TRUE(broken.dialogue.Closed);
}

TEST(CommandConnection, TheHandlerReportsWorkThroughTheConnection) {
    Session s({"S: line one", "S: line two", "S: ."});
    std::vector<std::string> events;
    s.client.OnWorkBegin = [&](TIdWorkMode mode, std::int64_t) {
        events.push_back(mode == wmRead ? "begin read" : "?");
    };
    s.client.OnWork = [&](TIdWorkMode, std::int64_t count) { events.push_back(std::to_string(count)); };
    s.client.OnWorkEnd = [&](TIdWorkMode) { events.push_back("end"); };
    StringList lines;
    s.client.IOHandler()->Capture(lines);
    // The index size() - 2 below would wrap round on a shorter list, hence ASSERT and not EXPECT.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "begin read");
    // The last count reported before the end is the running total: 8 + 2, 8 + 2 and 1 + 2 bytes
    // make 23.
    EXPECT_EQ(events[events.size() - 2], "23"); // every byte consumed, CR LF included
    EXPECT_EQ(events.back(), "end");
}

TEST(TCPStream, ReadsAndWritesThroughTheConnection) {
    Session s({"C: written through", "S: 0123456789"});
    TIdTCPStream stream(s.client);
    stream << "written through\r\n";
    // Pushes the line out before the read: the server's bytes come after the client's line in the
    // script.
    stream.flush();
    char bytes[4];
    stream.read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    EXPECT_EQ(stream.get(), '4');
    // Stream and handler share one input position. The stream took "0123" and "4", and the handler
    // must find the rest, so the stream may not keep bytes it read beyond what was asked for.
    EXPECT_EQ(s.client.IOHandler()->ReadLn(), "56789");
    // A read that times out raises instead of leaving a failed stream behind.
    EXPECT_THROW(stream.read(bytes, 4), EIdReadTimeout);
}

} // namespace
} // namespace zora
