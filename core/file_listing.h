#pragma once
// Listings of the files in a folder. Each folder's entries come in name order
// (byte order), so a listing is the same on every run whatever order the file
// system keeps. Links to folders are not entered, so a link loop cannot trap
// a walk. Missing or unreadable folders and entries are skipped, never an error.

#include "core/string_list.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zora {

// One entry of a folder, as a walk reports it.
struct TSearchRec {
    std::string Name;
    std::int64_t Size = 0; // files only
    std::filesystem::file_time_type Time{};
    bool IsFolder = false; // a folder itself, not a link to one
    bool IsFile = false;   // a regular file, or a link to one
};

// A cursor walking one folder's entries ("." and ".." are never among them).
struct TDatei {
    bool Finished = true;
    std::string Path;
    TSearchRec SearchRec;
    std::vector<TSearchRec> Rest; // the entries still to come, the next one last
};

// The cursor on the folder's first entry; Finished at once when the folder is
// missing, unreadable or empty.
TDatei FindFirstEntry(const std::string& folder);
// Moves to the next entry, or sets Finished after the last.
void FindNextEntry(TDatei& cursor);

// The full paths of every file below the folder: the folder's own files
// first, then those of its sub-folders level by level (breadth first).
StringList ListFilesRecursive(const std::string& folder);

// The names of the files directly in the folder without their last extension
// ("a.b.txt" gives "a.b", ".txt" gives "", a name without "." stays whole).
StringList ListFileTitles(const std::string& folder);

} // namespace zora
