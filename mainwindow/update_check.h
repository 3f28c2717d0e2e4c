#pragma once
// "Check for updates": the version page read and told apart. A page that is
// no version number (a portal's login page, a server's error page) tells
// nothing, so it never reports this build as out of date.

#include "core/version_check.h"

#include <string>

namespace zora {

struct VersionPageResult {
    VersionReply Reply = VersionReply::NotAVersion;
    std::string Error; // why no page came, in words for the user; empty when one came
};

// Reads the page (a small one, with short time-outs) and classifies it; a
// failed request or a status other than 2xx is NotAVersion with its reason.
// For https the certificate and the host name are checked.
VersionPageResult FetchVersionPage(const std::string& url);

} // namespace zora
