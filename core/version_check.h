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
//   HelpPage=, ForumPage=     the Help menu's pages
//   RegisterAddress=          where "Register Zora-Mail" writes to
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
    std::string HelpPage;
    std::string ForumPage;
    std::string RegisterAddress;
};

// The settings of the folder's file; all empty when it is missing or
// unreadable. Unknown names are ignored.
VersionCheckSettings ReadVersionCheckSettings(const std::string& programFolder);

// The address of the version page; empty without a server.
std::string VersionPageUrl(const VersionCheckSettings& settings);

enum class VersionReply {
    Current,     // this build's version
    OutOfDate,   // another version
    NotAVersion, // an HTML page, a portal's login, an error text: tells nothing
};

// The page with the white space around it trimmed: this build's version text
// is Current, another version text (digits parted by points) OutOfDate, and
// anything else NotAVersion.
VersionReply ClassifyVersionReply(std::string_view page);

} // namespace zora
