#pragma once
// The maker's addresses that the about box, the donation dialog and the Help
// menu show or open, and where the failure report and the registration go: the
// installation's settings ("VersionCheck.ini", see core/version_check.h),
// each one that is not set taken from the project's own defaults.

#include "core/version_check.h"

#include <string>

namespace zora {

using MakerAddresses = VersionCheckSettings;

// The settings with the defaults in place of what they leave out; the
// version server and the download page have none.
MakerAddresses ReadMakerAddresses(const std::string& programFolder);

} // namespace zora
