// libFuzzer target for what an SMTP server says: the input is the server's
// whole side of a session (greeting, EHLO or HELO, login, one message, VRFY,
// EXPN), whatever the client asks. Each step either works or fails with the
// client's own error (or a network error); any other exception, a crash or a
// hang is a fault. The first byte picks the greeting, the login and how the
// bytes arrive.
#include "maillib/message.h"
#include "maillib/smtp_client.h"
#include "tests/fuzz/replay_transport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view server(reinterpret_cast<const char*>(data + 1), size - 1);
    zora::TIdSMTP client;
    zora::fuzz::ReplayServer(client, server, 1 + options / 8 % 32);
    client.Host = "smtp.test";
    client.HeloName = "client.test";
    client.Username = "user";
    client.Password = "secret";
    client.SetUseEhlo(options % 2 == 0);
    client.SetPipeLine(options / 2 % 2 == 1);
    client.AuthType = options / 4 % 2 ? zora::TIdSMTPAuthenticationType::atNone
                                      : zora::TIdSMTPAuthenticationType::atDefault;
    zora::fuzz::Step([&] { client.Connect(); });
    zora::fuzz::Step([&] {
        zora::TIdMessage message;
        message.From().SetText("user@client.test");
        message.Recipients.SetEMailAddresses("a@smtp.test, b@smtp.test");
        message.Subject = "fuzz";
        message.Body.Add("text");
        client.Send(message);
    });
    zora::fuzz::Step([&] { (void)client.Verify("a@smtp.test"); });
    zora::fuzz::Step([&] { client.Expand("list"); });
    client.Disconnect();
    return 0;
}
