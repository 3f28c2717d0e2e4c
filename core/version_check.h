#pragma once
// The optional check for a newer version at start-up, and the maker's other
// addresses. The addresses are settings of the installation, in
// "VersionCheck.ini" of the program folder, one "Name=value" line each:
//   VersionServer=  the maker's web server, ending in "/"; the page read is
//                   VersionServer + "files/Version.html"
//   HomePage=       opened first when the user wants the new version
//   DownloadPage=   opened next
//   ContactAddress= the mail address the donation dialog gives
//   PaypalPage=, AmazonPage=  the donation dialog's two donation pages
// Without a server nothing is asked for.

#include <string>
#include <string_view>

namespace zora {

// The version text of this build: digits and a point, no line break.
inline constexpr std::string_view kProgramVersion = "0.1";

inline constexpr const char* kVersionCheckFileName = "VersionCheck.ini";

struct VersionCheckSettings {
    std::string VersionServer;
    std::string HomePage;
    std::string DownloadPage;
    std::string ContactAddress;
    std::string PaypalPage;
    std::string AmazonPage;
};

// The settings of the folder's file; all empty when it is missing or
// unreadable. Unknown names are ignored.
VersionCheckSettings ReadVersionCheckSettings(const std::string& programFolder);

// The address of the version page; empty without a server.
std::string VersionPageUrl(const VersionCheckSettings& settings);

// True unless the page is exactly this build's version text (a line break
// after it counts as a different version).
bool VersionIsOutOfDate(std::string_view page);

} // namespace zora
