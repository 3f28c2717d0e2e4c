#include "core/version_check.h"

#include "core/file_helpers.h"
#include "core/string_list.h"

#include <filesystem>

namespace zora {

VersionCheckSettings ReadVersionCheckSettings(const std::string& programFolder) {
    VersionCheckSettings settings;
    std::string text;
    try {
        text = ReadFileToString((std::filesystem::path(programFolder) / kVersionCheckFileName).string());
    } catch (const std::exception&) {
        return settings;
    }
    for (const std::string& line : SplitLines(text)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (name == "VersionServer") settings.VersionServer = std::move(value);
        if (name == "HomePage") settings.HomePage = std::move(value);
        if (name == "DownloadPage") settings.DownloadPage = std::move(value);
        if (name == "ContactAddress") settings.ContactAddress = std::move(value);
        if (name == "PaypalPage") settings.PaypalPage = std::move(value);
        if (name == "AmazonPage") settings.AmazonPage = std::move(value);
    }
    return settings;
}

std::string VersionPageUrl(const VersionCheckSettings& settings) {
    return settings.VersionServer.empty() ? std::string() : settings.VersionServer + "files/Version.html";
}

bool VersionIsOutOfDate(std::string_view page) {
    return page != kProgramVersion;
}

} // namespace zora
