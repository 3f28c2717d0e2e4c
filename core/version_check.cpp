/*
 * Reads the installation's addresses from "Name=value" lines, builds the address of the version
 * page from them and judges the page's text. Fetching the page is left to the caller, who passes
 * its content to ClassifyVersionReply. A failed read and a missing setting both end as empty
 * strings, and an empty server gives an empty page address.
 */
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
        // The first "=" splits the line, so a value may hold more of them: "HelpPage=a?b=c" gives
        // "a?b=c". Nothing is trimmed, and a repeated name takes its last value.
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
        if (name == "HelpPage") settings.HelpPage = std::move(value);
        if (name == "ForumPage") settings.ForumPage = std::move(value);
        if (name == "RegisterAddress") settings.RegisterAddress = std::move(value);
    }
    return settings;
}

std::string VersionPageUrl(const VersionCheckSettings& settings) {
    return settings.VersionServer.empty() ? std::string() : settings.VersionServer + "files/Version.html";
}

namespace {

bool IsVersionText(std::string_view text) {
    if (text.empty() || text.size() > 32 || text.front() == '.' || text.back() == '.') return false;
    char previous = 0;
    for (const char c : text) {
        // A point may not follow a point: "1.2" passes, "1..2" does not. Points at either end were
        // refused above.
        if (!(c >= '0' && c <= '9') && !(c == '.' && previous != '.')) return false;
        previous = c;
    }
    return true;
}

// The result is a view into the argument and lives no longer than its text. Blank text gives an
// empty view, which counts as no version.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

} // namespace

VersionReply ClassifyVersionReply(std::string_view page) {
    const std::string_view text = Trimmed(page);
    // Compared as text, not by number: "0.1" with a line break after it is Current, while "0.10"
    // or a lower version is OutOfDate.
    if (text == kProgramVersion) return VersionReply::Current;
    return IsVersionText(text) ? VersionReply::OutOfDate : VersionReply::NotAVersion;
}

} // namespace zora
