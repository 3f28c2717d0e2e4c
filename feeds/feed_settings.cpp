/*
 * Keeps the news window's settings and expanded paths in two line files of the user folder. Saving
 * turns the values into lines; loading checks that the file exists and then applies its lines by
 * position, so the order in RssSettingsLines and ReadRssSettingsLines must stay the same.
 */
#include "feeds/feed_settings.h"

#include "core/core_globals.h"
#include "core/number_text.h"
#include "core/string_list.h"

#include <algorithm>
#include <filesystem>

namespace zora {

namespace {

constexpr int kDefaultMinutes = 3;
constexpr int kMaxMinutes = 7 * 24 * 60;

std::string SettingsPath() {
    return UserFolder + "RssSettings.dat";
}
std::string StatePath() {
    return UserFolder + "RSSFolderState.dat";
}

} // namespace

std::vector<std::string> RssSettingsLines(const RssSettings& s) {
    return {s.AutoCheck ? "True" : "False", s.Minutes, std::to_string(s.FontSize)};
}

// The lines "True", "10", "9" give size 7 and return 3; with "x" as the last line the size is kept
// and 2 is returned.
std::size_t ReadRssSettingsLines(const std::vector<std::string>& lines, RssSettings& s) {
    if (lines.empty()) return 0;
    s.AutoCheck = lines[0] == "True";
    if (lines.size() < 2) return 1;
    s.Minutes = lines[1];
    if (lines.size() < 3) return 2;
    const auto size = ParseInt(lines[2]);
    if (!size) return 2;
    s.FontSize = std::clamp(*size, 1, 7);
    return 3;
}

void SaveRssSettings(const RssSettings& s) {
    StringList(RssSettingsLines(s)).SaveToFile(SettingsPath());
}

std::size_t LoadRssSettings(RssSettings& s) {
    if (!std::filesystem::exists(SettingsPath())) return 0;
    StringList lines;
    lines.LoadFromFile(SettingsPath());
    return ReadRssSettingsLines(lines.Lines(), s);
}

// "0" gives 60000 ms, "abc" 180000 ms and "20000" the cap of 10080 minutes, 604800000 ms, which
// still fits the int a QTimer takes.
std::chrono::milliseconds FeedCheckInterval(std::string_view minutes) {
    const auto n = ParseInt(minutes);
    // 0 would check without a pause and keep hammering the servers.
    const int m = n ? std::clamp(*n, 1, kMaxMinutes) : kDefaultMinutes;
    return std::chrono::minutes(m);
}

void SaveFeedFolderState(const std::vector<std::string>& expandedPaths) {
    StringList(expandedPaths).SaveToFile(StatePath());
}

std::vector<std::string> LoadFeedFolderState() {
    if (!std::filesystem::exists(StatePath())) return {};
    StringList lines;
    lines.LoadFromFile(StatePath());
    return lines.Lines();
}

} // namespace zora
