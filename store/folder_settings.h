#pragma once
// The profile's folders: FolderSettingsList holds "FolderSettings.dat" line
// for line, eight lines a folder in the order the folders were added:
//   0 path, 1 delete after days ("-1" off), 2 move after days ("-1" off),
//   3 move target, 4 no new-mail message, 5 count all mails,
//   6 allow attachments, 7 allow links ("True"/"False").
// Only whole groups count; an incomplete group at the end is ignored and kept.
// Every function takes UnreadLock for its access to the list and the file;
// every change writes the whole file by a safe save. Paths get a missing
// final "\" appended, except in FolderSettingsContains.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <cstddef>
#include <string>

namespace zora {

constexpr std::size_t FolderGroupLines = 8;

// Loading: replaces FolderSettingsList with UserFolder + "FolderSettings.dat"
// (empty when there is no file).
void LoadFolderSettingsFile();

// The first line of the folder's group; -1 when there is none.
long FindFolderSettings(const std::string& path);
// Some group's path is exactly this text.
bool FolderSettingsContains(const std::string& text);
// The number of groups minus 1.
long LastFolderIndex();
// Fill the record from the group; an unknown group leaves it as it was. A day
// line that is no number throws StoreError, the record then partly filled.
void LoadFolderSettingsAt(long index, TFolder& folder);
void LoadFolderSettings(const std::string& path, TFolder& folder);
// The folder's settings, its defaults for an unknown folder; a damaged day
// count leaves the flags read so far.
TFolder FolderSettingsOf(const std::string& path);
// The folder's "count all mails" flag; false for an unknown folder.
bool FolderCountsAll(const std::string& path);
// Appends every folder path, then puts the list in folder-tree order
// (FolderPathLess). The list is left unsorted, so its order stays.
void GetFolderList(StringList& list);

// Adds a folder with the default settings unless it is known. Refuses a path
// that IsAcceptableFolderPath refuses (nothing is written). Returns whether
// the folder is known afterwards: a caller files no mail under a path that
// has no folder settings.
bool AddFolderSettings(const std::string& path);
// Writes the record as its folder's group, adding the folder when unknown.
// Refuses, returning false, a path that AddFolderSettings would refuse.
bool SaveFolderSettings(const TFolder& folder);
// Removes the folder's group, and with `withSubfolders` the groups of the
// folders below it. Its mails stay in the index with their folder unchanged.
void DeleteFolderSettings(const std::string& path, bool withSubfolders);
// Renames the folder and every folder below it: for each group in list order
// the accounts' special folders, the index records and the group's path.
// Returns false, changing nothing, when the new path is not acceptable or
// lies below the old one. Takes
// MailHeadLock for the index, so the caller must not hold UnreadLock.
bool RenameFolderSettings(const std::string& oldPath, const std::string& newPath);
// Every live record in exactly the old folder moves to the new one:
// OrigFolder keeps its first folder, SyncState becomes 3. The index is saved
// whether or not a record changed. Takes MailHeadLock.
void RenameFolderInIndex(const std::string& oldPath, const std::string& newPath);

} // namespace zora
