#pragma once
// The feed list "RSSList.dat" and the tree built from it: the feeds and
// folders of the news window, found by URL or by path. A path is the folder
// names from the top down and the feed's name joined with "\"; a folder
// entry's path ends with "\". Passes over the list take whole pairs only, so a
// last line without its partner is ignored. Main thread only.

#include "store/folder_tree.h"

#include <string>
#include <string_view>

namespace zora {

// Images of the main window's image list.
namespace feed_image {
constexpr int Folder = 5, Feed = 22;
}

// UserFolder + "RSSList.dat" into FeedList; no file gives an empty list.
// Throws FileError when the file is there but cannot be read.
void LoadFeedList();
// FeedList through a safe save. Throws FileError.
void SaveFeedList();

// The URL of the entry with this path; the last one when several have it,
// '' when none.
std::string FeedUrlOfPath(const std::string& path);
// No entry has this URL.
bool IsFeedUrlNew(const std::string& url);
// The text after the last "\" of a path, the whole path when it has none.
std::string FeedNameOfPath(const std::string& path);

// A channel title made fit to be a name in the tree: a "\" becomes "/",
// line breaks and other control characters blanks, runs of blanks one, no
// blank at either end, at most 200 bytes (whole characters).
std::string FeedNameFromTitle(std::string_view title);

// Adds a feed or folder entry (name or path `n`, URL `u`), or renames the
// feed with URL `u` to the name `n` in its folder; saves. Nothing happens when
// either is empty. A rename keeps the present name when the new path is
// another entry's or a folder's, so that no two entries share a node.
// Returns whether the list changed. Throws FileError when it cannot be saved
// (the list in memory is then as it was).
bool StoreFeed(const std::string& n, const std::string& u);
// Removes the first entry with this path and saves. Throws FileError.
void DeleteFeed(const std::string& path);

// The path of a new feed with this URL in the folder (the top node: "\").
std::string NewFeedPath(const std::string& folderPath, const std::string& url);
// The entry of a new folder `name` in the folder.
std::string NewFolderEntry(const std::string& folderPath, const std::string& name);

// Builds the tree from FeedList: the top node "\", below it a node per name
// of every path (sorted without regard to letter case), folders with the
// folder image, each last name of a path not ending in "\" with the feed
// image. A name is compared with the captions without their counters.
void BuildFeedTree(FolderTree& tree);

} // namespace zora
