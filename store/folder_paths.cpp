/*
 * Builds, splits, checks and orders folder paths as plain text, without state or file access.
 * FolderSegments counts only text closed by a "\", so a path needs its final one from
 * WithFinalBackslash before it is checked or compared.
 */
#include "store/folder_paths.h"

#include "core/ascii.h"

#include <algorithm>

namespace zora {

std::string WithFinalBackslash(std::string_view path) {
    std::string out(path);
    // An empty path becomes "\", the root, so a caller that refuses empty input must test it
    // before this call.
    if (out.empty() || out.back() != '\\') out += '\\';
    return out;
}

std::vector<std::string_view> FolderSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    for (std::size_t at = 0, end; (end = path.find('\\', at)) != std::string_view::npos; at = end + 1)
        segments.push_back(path.substr(at, end - at));
    return segments;
}

bool IsInFolderTree(std::string_view path, std::string_view folder) {
    return !folder.empty() && folder.back() == '\\' && path.starts_with(folder);
}

bool IsAcceptableFolderPath(std::string_view path) {
    // The root must pass first: it splits into one empty segment, which the loop below refuses.
    if (path == RootFolderPath) return true;
    if (path.empty() || path.back() != '\\') return false;
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    for (const std::string_view segment : FolderSegments(path))
        if (segment.find_first_not_of(' ') == std::string_view::npos) return false;
    return true;
}

std::string StripPathChars(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != '\\' && c != '(' && c != ')') out += c;
    return out;
}

bool FolderPathLess(std::string_view a, std::string_view b) {
    const auto sa = FolderSegments(a);
    const auto sb = FolderSegments(b);
    const std::size_t n = std::min(sa.size(), sb.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (const int c = AsciiCompareIgnoreCase(sa[i], sb[i]); c != 0) return c < 0;
        // "inbox\" and "Inbox\" tie above; the exact comparison puts "Inbox\" first and keeps them
        // distinct.
        if (sa[i] != sb[i]) return sa[i] < sb[i];
    }
    if (sa.size() != sb.size()) return sa.size() < sb.size();
    return a < b; // texts after the last "\", which no stored path has
}

} // namespace zora
