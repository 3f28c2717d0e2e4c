#pragma once
// The maker's addresses that the about box and the donation dialog show: the
// installation's settings ("VersionCheck.ini", see core/version_check.h),
// each one that is not set taken from the project's own defaults.

#include <string>

namespace zora {

struct MakerAddresses {
    std::string HomePage;
    std::string ContactAddress;
    std::string PaypalPage;
    std::string AmazonPage;
};

MakerAddresses ReadMakerAddresses(const std::string& programFolder);

} // namespace zora
