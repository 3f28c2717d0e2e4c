// libFuzzer target for what an IMAP4 server says: the input is the server's
// whole side of a session (greeting, login, LIST, SELECT, range and single
// FETCHes with their literals, STORE, COPY, APPEND, EXPUNGE), whatever the
// client asks, and the reply and FETCH parsers on their own. Each step either
// works or fails with the client's own error (or a network error); any other
// exception, a crash or a hang is a fault. The first byte picks how the
// bytes arrive and the limit on what a reply may hold.
#include "maillib/imap4_client.h"
#include "maillib/imap4_utf7.h"
#include "tests/fuzz/replay_transport.h"

#include <cstdint>
#include <sstream>

namespace {

// The parsers straight on the input's lines.
void ParseLines(std::string_view server) {
    zora::StringList lines;
    lines.SetText(server.substr(0, 4096));
    zora::fuzz::Step([&] {
        zora::TIdReplyIMAP4 reply;
        reply.SetFormattedReply(lines);
        reply.KeepRequested({"FETCH", "LIST"});
        zora::StringList names;
        char separator = '/';
        zora::ParseListResult(names, separator, reply.Text);
        zora::TIdMailBox box;
        zora::ParseSelectResult(box, reply.Text, [](const std::string&) {});
    });
    for (const std::string& line : lines) {
        zora::TIdIMAPLineStruct parsed;
        zora::fuzz::Step([&] {
            zora::ParseLastCmdResult(parsed, line, "FETCH", {"RFC822", "UID"});
            zora::ParseLastCmdResultButAppendInfo(parsed, line);
        });
        (void)zora::DecodeMailboxName(line);
        (void)zora::EncodeMailboxName(line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view server(reinterpret_cast<const char*>(data + 1), size - 1);
    ParseLines(server);

    zora::TIdIMAP4 client;
    zora::fuzz::ReplayServer(client, server, 1 + options % 64);
    client.IOHandler()->MaxCapturedBytes = options & 0x40 ? 4096 : 1 << 20;
    // The replay has input at every moment: nothing is stale in it.
    client.MilliSecsToWaitToClearBuffer = -1;
    client.Host = "imap.test";
    client.Username = "user";
    client.Password = "pass word";
    zora::fuzz::Step([&] { client.Connect(); });
    zora::fuzz::Step([&] {
        zora::StringList names;
        client.ListMailBoxes(names);
    });
    zora::fuzz::Step([&] { client.SelectMailBox("INBOX"); });
    zora::fuzz::Step([&] {
        zora::StringList uids;
        zora::StringList states;
        client.RetrieveUIDsAndStates(1, 3, uids, states);
    });
    zora::fuzz::Step([&] {
        std::string uid;
        client.GetUID(1, uid);
        (void)client.RetrieveMsgSize(1);
        zora::TIdMessageFlags flags = 0;
        client.RetrieveFlags(2, flags);
    });
    zora::fuzz::Step([&] {
        std::ostringstream raw;
        client.RetrieveNoDecodeToStream(1, raw);
    });
    zora::fuzz::Step([&] {
        zora::TIdMessage msg;
        client.Retrieve(2, msg);
        client.RetrieveHeader(3, msg);
    });
    zora::fuzz::Step([&] {
        client.DeleteMsgs({1, 2});
        zora::TIdUIDPlusResult copied;
        client.UIDCopyMsg("5", "Entwürfe", &copied);
        client.UIDExpungeMsgs({"5"});
    });
    zora::fuzz::Step([&] {
        zora::TIdMessage msg;
        msg.Subject = "s";
        msg.Body.Add("b");
        client.AppendMsg("Sent", msg, zora::mfSeen);
    });
    zora::fuzz::Step([&] { client.ExpungeMailBox(); });
    zora::fuzz::Step([&] { client.KeepAlive(); });
    zora::fuzz::Step([&] { client.Disconnect(); });
    return 0;
}
