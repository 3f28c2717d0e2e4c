// libFuzzer target for what an httpmail (WebDAV) server answers: the input
// is one reply body, read as the root reply, the folder list, a message
// list and the answer to a move. Each reader either gives its result or
// fails with HttpMailReplyError; any other exception, a crash or a hang is a
// fault.
#include "transfer/httpmail_replies.h"

#include <cstdint>
#include <string_view>

namespace {

template <typename Read>
void Step(Read read) {
    try {
        read();
    } catch (const zora::HttpMailReplyError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    Step([&] { (void)zora::ParseHttpMailRoot(reply); });
    Step([&] { (void)zora::ParseHttpMailFolders(reply); });
    Step([&] { (void)zora::ParseHttpMailMessages(reply, "http://mail.test/folders/inbox/"); });
    Step([&] { (void)zora::HttpMailFailedItems(reply); });
    (void)zora::HttpMailDateText(reply);
    return 0;
}
