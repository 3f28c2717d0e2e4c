// libFuzzer target for address lists and single addresses: any header value
// is read without an exception leaving the list, and what a single address
// refuses it refuses with its own error.
#include "maillib/address_list.h"
#include "maillib/mail_errors.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    try {
        zora::TIdEMailAddressList list;
        list.SetEMailAddresses(value);
        for (std::size_t i = 0; i < list.Count(); ++i) {
            (void)list[i].User();
            list[i].SetDomain(list[i].Domain());
        }
        // What the list writes, it reads again.
        zora::TIdEMailAddressList again;
        again.SetEMailAddresses(list.EMailAddresses());
    } catch (...) {
        std::abort(); // one bad address may never cost the others
    }
    zora::TIdEMailAddressItem item;
    try {
        item.SetText(value);
    } catch (const zora::EIdEmailParseError&) {
    }
    (void)item.Text();
    return 0;
}
