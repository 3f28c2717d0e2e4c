/*
 * Starts from the stored settings and fills each address in the table that came back empty with
 * its built-in default.
 */
#include "mainwindow/maker_addresses.h"

namespace zora {

MakerAddresses ReadMakerAddresses(const std::string& programFolder) {
    MakerAddresses set = ReadVersionCheckSettings(programFolder);
    // The pairs point into the local set, so the loop below writes straight into the value
    // returned.
    const std::pair<std::string*, const char*> defaults[] = {
        {&set.HomePage, "https://zora-mail.org/"},
        {&set.ContactAddress, "support@zora-mail.org"},
        {&set.PaypalPage, "https://zora-mail.org/donate/paypal"},
        {&set.AmazonPage, "https://zora-mail.org/donate/amazon"},
        {&set.HelpPage, "https://zora-mail.org/help/"},
        {&set.ForumPage, "https://zora-mail.org/forum/"},
        {&set.RegisterAddress, "register@zora-mail.org"}};
    for (const auto& [value, fallback] : defaults)
        if (value->empty()) *value = fallback;
    return set;
}

} // namespace zora
