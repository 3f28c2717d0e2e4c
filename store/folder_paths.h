#pragma once
// Folder paths: the folder names from the top down, each followed by "\"
// ("Inbox\Customers\"), UTF-8; the root of the tree is "\". A path is data,
// never a file name. Paths compare exactly, case included.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

constexpr std::string_view RootFolderPath = "\\";

// The path with a final "\" appended when it has none.
std::string WithFinalBackslash(std::string_view path);

// The texts before each "\" (a text after the last one is not a segment).
std::vector<std::string_view> FolderSegments(std::string_view path);

// True when the path (ending in "\") is the folder or lies below it, counted
// in whole segments: "AB\" is not below "A\".
bool IsInFolderTree(std::string_view path, std::string_view folder);

// A path that may name a folder (checked after its final "\" was appended):
// the root, or segments that are neither empty nor only blanks, without
// control characters. Anything else would break the line files or put two
// paths on one tree node.
bool IsAcceptableFolderPath(std::string_view path);

// The text without any "\", "(" or ")": a name from outside can then neither
// nest folders nor look like a counter.
std::string StripPathChars(std::string_view text);

// The order of the folder tree: segment by segment, a folder before the
// folders below it, names compared with ASCII case folded first and exactly
// after that.
bool FolderPathLess(std::string_view a, std::string_view b);

} // namespace zora
