#pragma once
// The maker's addresses that the about box, the donation dialog and the Help
// menu show or open, and where the failure report and the registration go: the
// installation's settings ("VersionCheck.ini", see core/version_check.h),
// each one that is not set taken from the project's own defaults.

#include <string>

namespace zora {

struct MakerAddresses {
    std::string HomePage;
    std::string ContactAddress;
    std::string PaypalPage;
    std::string AmazonPage;
    std::string HelpPage;
    std::string ForumPage;
    std::string RegisterAddress;
};

MakerAddresses ReadMakerAddresses(const std::string& programFolder);

} // namespace zora
