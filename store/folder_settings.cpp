/*
 * Keeps the settings of folders as groups of eight lines in FolderSettingsList, saved as one file,
 * and carries a folder rename through the accounts, the mail index and this list. A group is found
 * by its first line, the path with its final "\". The public functions take UnreadLock around the
 * list, and the helpers rely on it being held. Changes are made in memory, then the whole list is
 * saved. Where both locks are needed, MailHeadLock comes before UnreadLock.
 */
#include "store/folder_settings.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "store/account_folders.h"
#include "store/folder_paths.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace zora {

namespace {

namespace L = index_line;

std::string FileName() {
    return UserFolder + "FolderSettings.dat";
}

std::size_t GroupCount() {
    // Integer division leaves out an incomplete tail: 19 lines make 2 groups, and a search does
    // not reach the last 3 lines.
    return FolderSettingsList.Count() / FolderGroupLines;
}

// Line index of the first group with exactly this path, or -1.
long FindGroup(const std::string& path) {
    for (std::size_t g = 0; g < GroupCount(); ++g)
        if (FolderSettingsList[g * FolderGroupLines] == path) return static_cast<long>(g * FolderGroupLines);
    return -1;
}

const char* FlagText(bool value) {
    return value ? "True" : "False";
}

std::vector<std::string> GroupLines(const TFolder& f, const std::string& path) {
    return {path,
            std::to_string(f.DeleteAfterDays),
            std::to_string(f.MoveAfterDays),
            f.MoveTarget,
            FlagText(f.NoNewMailMessage),
            FlagText(f.CountAllMails),
            FlagText(f.AllowAttachments),
            FlagText(f.AllowUrls)};
}

// A new group goes after the last whole group, so an incomplete tail stays
// at the end instead of shifting every line of the new group.
void InsertGroup(const std::vector<std::string>& lines) {
    std::size_t at = GroupCount() * FolderGroupLines;
    for (const auto& line : lines)
        FolderSettingsList.Insert(at++, line);
}

void ReadGroup(std::size_t first, TFolder& folder) {
    const auto line = [first](std::size_t k) -> const std::string& { return FolderSettingsList[first + k]; };
    folder.Path = line(0);
    // The numbers are parsed before the flags, so a throw here leaves the flags as the caller
    // passed them.
    folder.DeleteAfterDays = ParseIndexNumber32(line(1), "the days after which mails are deleted");
    folder.MoveAfterDays = ParseIndexNumber32(line(2), "the days after which mails are moved");
    folder.MoveTarget = line(3);
    folder.NoNewMailMessage = line(4) == "True";
    folder.CountAllMails = line(5) == "True";
    folder.AllowAttachments = line(6) == "True";
    folder.AllowUrls = line(7) == "True";
}

void SaveFile() {
    FolderSettingsList.SaveToFile(FileName());
}

// The index half of a rename, in memory only. The caller holds MailHeadLock.
void RenameInIndexLines(const std::string& oldPath, const std::string& newPath) {
    // Encoding maps texts one to one, so comparing encoded lines finds the same records without
    // decoding each folder line.
    const std::string oldLine = EncodeStoreLine(oldPath);
    const std::string newLine = EncodeStoreLine(newPath);
    const std::string changedLocally = EncodeStoreLine("3");
    for (std::size_t r = MailHeadList.FirstRecord(); r != MailIndexList::npos;
         r = MailHeadList.NextRecord(r)) {
        if (MailHeadList[r + L::Folder] != oldLine) continue;
        // Filled only while empty, and before the folder line is overwritten: after renames from
        // "A\" to "B\" to "C\" it still holds "A\".
        if (DecodeStoreLine(MailHeadList[r + L::OrigFolder]).empty())
            MailHeadList.SetLine(r + L::OrigFolder, MailHeadList[r + L::Folder]);
        MailHeadList.SetLine(r + L::Folder, newLine);
        MailHeadList.SetLine(r + L::SyncState, changedLocally);
    }
}

} // namespace

void LoadFolderSettingsFile() {
    LockGuard lock(UnreadLock);
    FolderSettingsList.Clear();
    if (std::filesystem::exists(FileName())) FolderSettingsList.LoadFromFile(FileName());
}

long FindFolderSettings(const std::string& path) {
    LockGuard lock(UnreadLock);
    return FindGroup(WithFinalBackslash(path));
}

bool FolderSettingsContains(const std::string& text) {
    LockGuard lock(UnreadLock);
    // The text is compared as given: "Inbox" is not found where the group is "Inbox\".
    return FindGroup(text) >= 0;
}

long LastFolderIndex() {
    LockGuard lock(UnreadLock);
    // The cast comes before the subtraction, so an empty list gives -1 instead of a wrapped
    // unsigned number.
    return static_cast<long>(GroupCount()) - 1;
}

void LoadFolderSettingsAt(long index, TFolder& folder) {
    LockGuard lock(UnreadLock);
    if (index < 0 || static_cast<std::size_t>(index) >= GroupCount()) return;
    ReadGroup(static_cast<std::size_t>(index) * FolderGroupLines, folder);
}

void LoadFolderSettings(const std::string& path, TFolder& folder) {
    LockGuard lock(UnreadLock);
    // A path without a group leaves folder as the caller filled it, so FolderSettingsOf returns
    // the defaults then.
    const long first = FindGroup(WithFinalBackslash(path));
    if (first >= 0) ReadGroup(static_cast<std::size_t>(first), folder);
}

TFolder FolderSettingsOf(const std::string& path) {
    TFolder folder;
    try {
        LoadFolderSettings(path, folder);
    } catch (const StoreError&) {
        // the flags read so far
    }
    return folder;
}

bool FolderCountsAll(const std::string& path) {
    LockGuard lock(UnreadLock);
    const long first = FindGroup(WithFinalBackslash(path));
    // Reads the flag line alone, so a day count that does not parse cannot make this throw.
    return first >= 0 && FolderSettingsList[static_cast<std::size_t>(first) + 5] == "True";
}

void GetFolderList(StringList& list) {
    {
        LockGuard lock(UnreadLock);
        for (std::size_t g = 0; g < GroupCount(); ++g)
            list.Add(FolderSettingsList[g * FolderGroupLines]);
    }
    // UnreadLock is released by now: the sort works on the caller's list, including lines it held
    // before the call.
    list.SetSorted(false);
    std::stable_sort(list.Lines().begin(), list.Lines().end(),
                     [](const std::string& a, const std::string& b) { return FolderPathLess(a, b); });
}

bool AddFolderSettings(const std::string& path) {
    const std::string folder = WithFinalBackslash(path);
    // The raw path is tested because an empty one has become "\" by now, which would pass as the
    // root.
    if (path.empty() || !IsAcceptableFolderPath(folder)) return false;
    LockGuard lock(UnreadLock);
    if (FindGroup(folder) < 0) InsertGroup(GroupLines(TFolder{}, folder));
    SaveFile();
    return true;
}

bool SaveFolderSettings(const TFolder& folder) {
    const std::string path = WithFinalBackslash(folder.Path);
    if (folder.Path.empty() || !IsAcceptableFolderPath(path)) return false;
    LockGuard lock(UnreadLock);
    const std::vector<std::string> lines = GroupLines(folder, path);
    const long first = FindGroup(path);
    if (first < 0) {
        InsertGroup(lines);
    } else {
        // Overwriting in place keeps the group at its line index, which a running
        // RenameFolderSettings has noted.
        for (std::size_t k = 0; k < FolderGroupLines; ++k)
            FolderSettingsList[static_cast<std::size_t>(first) + k] = lines[k];
    }
    SaveFile();
    return true;
}

void DeleteFolderSettings(const std::string& path, bool withSubfolders) {
    const std::string folder = WithFinalBackslash(path);
    LockGuard lock(UnreadLock);
    for (std::size_t at = 0; at + FolderGroupLines <= FolderSettingsList.Count();) {
        const std::string& groupPath = FolderSettingsList[at];
        if (groupPath == folder || (withSubfolders && IsInFolderTree(groupPath, folder))) {
            // Each deletion moves the next line up to the same index, so at stays. groupPath
            // refers into the list and must not be used once its line is gone.
            for (std::size_t k = 0; k < FolderGroupLines; ++k)
                FolderSettingsList.Delete(at);
        } else {
            at += FolderGroupLines;
        }
    }
    SaveFile();
}

bool RenameFolderSettings(const std::string& oldPath, const std::string& newPath) {
    // Whole segments: renaming "A" must not touch "AB\".
    const std::string from = WithFinalBackslash(oldPath);
    const std::string to = WithFinalBackslash(newPath);
    if (newPath.empty() || !IsAcceptableFolderPath(to)) return false;
    if (from == to) return true;
    // A folder cannot become its own sub-folder: its mails would be renamed twice.
    if (IsInFolderTree(to, from)) return false;

    struct Group {
        std::size_t first;
        std::string path;
    };
    // Positions and paths are copied so that UnreadLock is free during the account hook and when
    // MailHeadLock is taken.
    std::vector<Group> groups;
    {
        LockGuard lock(UnreadLock);
        for (std::size_t g = 0; g < GroupCount(); ++g) {
            const std::string& path = FolderSettingsList[g * FolderGroupLines];
            if (IsInFolderTree(path, from)) groups.push_back({g * FolderGroupLines, path});
        }
    }

    // The settings are written also when a step fails, so that the file names
    // the folders the index already uses.
    try {
        for (const Group& group : groups) {
            // Renaming "Inbox" to "Old" cuts the six characters of "Inbox\" from
            // "Inbox\Customers\" and gives "Old\Customers\".
            const std::string renamed = to + group.path.substr(from.size());
            if (AccountFolders.RenameFolderInAccounts)
                AccountFolders.RenameFolderInAccounts(group.path, renamed);
            // Held until the index is saved, so other holders of MailHeadLock do not meet the
            // index renamed and the settings not.
            LockGuard indexLock(MailHeadLock);
            RenameInIndexLines(group.path, renamed);
            {
                LockGuard lock(UnreadLock);
                // Folders are only ever added at the end meanwhile, never moved.
                if (group.first < FolderSettingsList.Count() && FolderSettingsList[group.first] == group.path)
                    FolderSettingsList[group.first] = renamed;
            }
            SafeSaveMailHead();
        }
    } catch (...) {
        // Unwinding has released the loop's locks by now. Groups finished before the failure keep
        // their new names, and those not reached keep the old ones.
        LockGuard lock(UnreadLock);
        SaveFile();
        throw;
    }
    LockGuard lock(UnreadLock);
    SaveFile();
    return true;
}

// Renames exactly one folder in the index and saves it; settings, accounts and sub-folders stay as
// they are, unlike in RenameFolderSettings.
void RenameFolderInIndex(const std::string& oldPath, const std::string& newPath) {
    LockGuard lock(MailHeadLock);
    RenameInIndexLines(WithFinalBackslash(oldPath), WithFinalBackslash(newPath));
    SafeSaveMailHead();
}

} // namespace zora
