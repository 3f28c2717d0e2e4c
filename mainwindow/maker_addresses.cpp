#include "mainwindow/maker_addresses.h"

#include "core/version_check.h"

namespace zora {

namespace {

const std::string& Or(const std::string& value, const std::string& fallback) {
    return value.empty() ? fallback : value;
}

} // namespace

MakerAddresses ReadMakerAddresses(const std::string& programFolder) {
    static const MakerAddresses defaults{"https://zora-mail.org/",
                                         "support@zora-mail.org",
                                         "https://zora-mail.org/donate/paypal",
                                         "https://zora-mail.org/donate/amazon",
                                         "https://zora-mail.org/help/",
                                         "https://zora-mail.org/forum/",
                                         "register@zora-mail.org"};
    const VersionCheckSettings set = ReadVersionCheckSettings(programFolder);
    return {Or(set.HomePage, defaults.HomePage),
            Or(set.ContactAddress, defaults.ContactAddress),
            Or(set.PaypalPage, defaults.PaypalPage),
            Or(set.AmazonPage, defaults.AmazonPage),
            Or(set.HelpPage, defaults.HelpPage),
            Or(set.ForumPage, defaults.ForumPage),
            Or(set.RegisterAddress, defaults.RegisterAddress)};
}

} // namespace zora
