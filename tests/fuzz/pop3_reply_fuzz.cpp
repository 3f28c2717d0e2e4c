// libFuzzer target for what a POP3 server says: the input is the server's
// whole side of a session (greeting, login, STAT, LIST, UIDL, RETR, TOP,
// DELE), whatever the client asks. Each step either works or fails with the
// client's own error (or a network error); any other exception, a crash or a
// hang is a fault. The first byte picks the login and how the bytes arrive.
#include "maillib/message.h"
#include "maillib/pop3_client.h"
#include "tests/fuzz/replay_transport.h"

#include <cstdint>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view server(reinterpret_cast<const char*>(data + 1), size - 1);
    zora::TIdPOP3 client;
    zora::fuzz::ReplayServer(client, server, 1 + options / 4 % 64);
    client.Host = "pop.test";
    client.Username = "user";
    client.Password = "secret";
    client.AuthType =
        options % 2 ? zora::TIdPOP3AuthenticationType::atAPOP : zora::TIdPOP3AuthenticationType::atUserPass;
    zora::fuzz::Step([&] { client.Connect(); });
    zora::fuzz::Step([&] {
        const int count = client.CheckMessages();
        if (client.CanPipeline() && count > 0) client.PlanRetrievals({1, 2}, options / 2 % 2 + 1);
    });
    zora::fuzz::Step([&] {
        std::vector<std::int64_t> sizes;
        client.RetrieveMsgSizes({1, 2, 3}, sizes);
    });
    zora::fuzz::Step([&] { (void)client.RetrieveMsgSize(1); });
    zora::fuzz::Step([&] {
        zora::CapturedLines ids;
        client.UIDL(ids);
        client.UIDL(ids, 1);
    });
    zora::fuzz::Step([&] {
        std::string raw;
        client.RetrieveRaw(1, raw);
        std::ostringstream out;
        client.RetrieveRaw(2, out);
    });
    zora::fuzz::Step([&] {
        zora::TIdMessage header;
        client.RetrieveHeader(1, header);
    });
    zora::fuzz::Step([&] { client.Delete(1); });
    zora::fuzz::Step([&] { client.KeepAlive(); });
    client.Disconnect();
    return 0;
}
