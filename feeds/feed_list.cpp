/*
 * Keeps the user's feeds as a flat list of line pairs, a URL followed by the path of its node, and
 * turns that list into the folder tree. Paths separate names by backslashes, and one ending in a
 * backslash stands for a folder. StoreFeed and DeleteFeed change the global FeedList and save it
 * at once, putting the old list back if saving throws; BuildFeedTree only reads it. NodeKey and
 * BuildFeedTree have to split paths alike, or the clash test would not fit the tree.
 */
#include "feeds/feed_list.h"

#include "core/core_globals.h"
#include "core/unicode_case.h"
#include "feeds/feeds_globals.h"
#include "store/folder_paths.h"

#include <algorithm>
#include <filesystem>

namespace zora {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

std::string FeedListPath() {
    return UserFolder + "RSSList.dat";
}

// Pairs are whole: a last line without its partner counts for nothing.
std::size_t PairCount() {
    return FeedList.Count() / 2;
}
const std::string& UrlOf(std::size_t pair) {
    return FeedList[2 * pair];
}
const std::string& PathOf(std::size_t pair) {
    return FeedList[2 * pair + 1];
}

// The path as the tree tells its nodes apart: each name without a counter.
std::string NodeKey(const std::string& path) {
    std::string key, name;
    const auto flush = [&] {
        // Skips the empty names that leading, doubled or trailing backslashes leave.
        if (name.empty()) return;
        key += StripFolderCounter(name);
        key += '\\';
        name.clear();
    };
    for (const char c : path) {
        if (c == '\\')
            flush();
        else
            name += c;
    }
    flush();
    return key;
}

// Another entry than `self` has this node: its path is the same, or it lies
// inside it (the node is a folder).
bool NodeTaken(const std::string& path, std::size_t self) {
    // Each name in a key ends in a backslash, so "News" clashes with "News\Daily" but not with
    // "Newspaper". An entry for a folder above the path is no clash, its key being shorter.
    const std::string key = NodeKey(path);
    for (std::size_t i = 0; i < PairCount(); ++i) {
        if (i == self) continue;
        const std::string other = NodeKey(PathOf(i));
        if (other.compare(0, key.size(), key) == 0) return true;
    }
    return false;
}

// Both sides without their counters, so that "Daily (2)" and "Daily" share a
// node in whichever order they come.
FolderNode& ChildNamed(FolderNode& node, const std::string& name) {
    const long at = FindChildFolderNode(node, StripFolderCounter(name));
    if (at >= 0) return *node.Children[static_cast<std::size_t>(at)];
    return FolderTree::AddChild(node, name);
}

} // namespace

void LoadFeedList() {
    const std::string path = FeedListPath();
    if (!std::filesystem::exists(path)) {
        FeedList.Clear();
        return;
    }
    // Read into a list of its own, so that a failed load leaves FeedList as it was.
    StringList loaded;
    loaded.LoadFromFile(path);
    FeedList = std::move(loaded);
}

void SaveFeedList() {
    FeedList.SaveToFile(FeedListPath());
}

std::string FeedUrlOfPath(const std::string& path) {
    // There is no early exit: when several pairs have the path, the last one's URL is returned.
    std::string url;
    for (std::size_t i = 0; i < PairCount(); ++i)
        if (PathOf(i) == path) url = UrlOf(i);
    return url;
}

bool IsFeedUrlNew(const std::string& url) {
    for (std::size_t i = 0; i < PairCount(); ++i)
        if (UrlOf(i) == url) return false;
    return true;
}

std::string FeedNameOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FeedNameFromTitle(std::string_view title) {
    // A line break would split the entry in the list's file, and a backslash would start a new
    // path level. Two blanks, A, a line break, a blank and B\C come out as "A B/C".
    std::string name;
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto c = static_cast<unsigned char>(title[i]);
        // U+2028 and U+2029 end lines for some readers of text files.
        const bool lineSeparator = c == 0xE2 && i + 2 < title.size() && title[i + 1] == '\x80' &&
                                   (title[i + 2] == '\xA8' || title[i + 2] == '\xA9');
        if (c < 0x20 || c == 0x7F || c == ' ' || lineSeparator) {
            if (!name.empty() && name.back() != ' ') name += ' ';
            if (lineSeparator) i += 2;
            continue;
        }
        name += c == '\\' ? '/' : static_cast<char>(c);
    }
    if (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.size() > kMaxNameBytes) {
        // Steps back to the start of a UTF-8 character: if a three-byte one occupies bytes 199 to
        // 201, byte 200 is a continuation and the cut moves to 199.
        std::size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
        if (!name.empty() && name.back() == ' ') name.pop_back();
    }
    return name;
}

bool StoreFeed(const std::string& n, const std::string& u) {
    if (n.empty() || u.empty()) return false;
    StringList before = FeedList;
    bool changed = false;
    std::size_t found = PairCount();
    for (std::size_t i = 0; i < PairCount(); ++i) {
        if (UrlOf(i) == u) {
            found = i;
            break;
        }
    }
    if (found < PairCount()) {
        // For a known URL n supplies only a new last name: with the path "News\x" and n "Daily"
        // the feed becomes "News\Daily". For a new URL n is stored as the whole path, unchanged.
        const std::string name = FeedNameFromTitle(n);
        const std::string& old = PathOf(found);
        const std::size_t slash = old.rfind('\\');
        const std::string path =
            (slash == std::string::npos ? std::string() : old.substr(0, slash + 1)) + name;
        if (name.empty() || path == old || NodeTaken(path, found)) return false;
        FeedList[2 * found + 1] = path;
        changed = true;
    } else {
        FeedList.Add(u);
        FeedList.Add(n);
        changed = true;
    }
    try {
        SaveFeedList();
    } catch (...) {
        FeedList = std::move(before);
        throw;
    }
    return changed;
}

void DeleteFeed(const std::string& path) {
    StringList before = FeedList;
    for (std::size_t i = 0; i < PairCount(); ++i) {
        if (PathOf(i) == path) {
            // The path goes first: deleting the URL before it would shift the path to a lower
            // index.
            FeedList.Delete(2 * i + 1);
            FeedList.Delete(2 * i);
            break;
        }
    }
    try {
        SaveFeedList();
    } catch (...) {
        FeedList = std::move(before);
        throw;
    }
}

std::string NewFeedPath(const std::string& folderPath, const std::string& url) {
    // The root's name is not part of stored paths. The URL serves as the feed's name; its slashes
    // do not divide it, as only backslashes do.
    return folderPath == RootFolderPath ? url : folderPath + "\\" + url;
}

std::string NewFolderEntry(const std::string& folderPath, const std::string& name) {
    return (folderPath == RootFolderPath ? std::string() : folderPath + "\\") + name + "\\";
}

void BuildFeedTree(FolderTree& tree) {
    std::vector<std::pair<std::string, std::string>> paths; // folded for sorting, path
    for (std::size_t i = 0; i < PairCount(); ++i)
        paths.emplace_back(UnicodeLowerCase(PathOf(i)), PathOf(i));
    // Siblings are added in this order, regardless of case; paths that differ only in case keep
    // the order of the list.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    tree.Clear();
    FolderNode& root = tree.AddTopNode(std::string(RootFolderPath));
    root.ImageIndex = root.SelectedIndex = feed_image::Folder;
    for (const auto& [folded, path] : paths) {
        FolderNode* node = &root;
        std::string name;
        for (const char c : path) {
            if (c != '\\') {
                name += c;
                continue;
            }
            if (name.empty()) continue;
            node = &ChildNamed(*node, name);
            node->ImageIndex = node->SelectedIndex = feed_image::Folder;
            name.clear();
        }
        // The path ended in a backslash: its folders exist now and there is no feed to add.
        if (name.empty()) continue;
        node = &ChildNamed(*node, name);
        node->ImageIndex = node->SelectedIndex = feed_image::Feed;
    }
}

} // namespace zora
