#pragma once
// The news window's settings "RssSettings.dat" (three lines: the timed check
// on or off, its minutes, the page's font size) and its expansion state
// "RSSFolderState.dat" (the path of every expanded node, the top node "\").
// Main thread only.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

struct RssSettings {
    bool AutoCheck = false;
    std::string Minutes = "3"; // as typed
    int FontSize = 3;
};

std::vector<std::string> RssSettingsLines(const RssSettings& s);
// Applies the lines in order; a missing line or a font size that is no
// number ends it, the values applied before stay. Returns the lines applied.
std::size_t ReadRssSettingsLines(const std::vector<std::string>& lines, RssSettings& s);

// UserFolder + "RssSettings.dat" through a safe save; throws FileError.
void SaveRssSettings(const RssSettings& s);
// Without the file the settings keep their values; returns the lines applied.
std::size_t LoadRssSettings(RssSettings& s);

// The timed check's interval for the typed minutes: a whole number of at
// least 1 (0 or less gives 1, more than a week a week); any other text the
// default of 3 minutes.
std::chrono::milliseconds FeedCheckInterval(std::string_view minutes);

// UserFolder + "RSSFolderState.dat". Load gives none without the file.
void SaveFeedFolderState(const std::vector<std::string>& expandedPaths);
std::vector<std::string> LoadFeedFolderState();

} // namespace zora
