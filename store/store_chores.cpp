/*
 * Does the housekeeping of the store: it counts program starts in a small file, moves aged mails
 * between folders, and removes mails by age or by folder. Moves are written straight into the
 * lines of MailHeadList and saved at the end. Removals go in two steps: SelectLive copies the
 * matching live records into a selection under MailHeadLock, then RemoveSelected passes it to
 * RemoveMailRecords and works out how many went. Both age rules start from a fresh copy of all
 * folder settings, and a limit of -1 switches a folder's rule off.
 */
#include "store/store_chores.h"

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "store/folder_settings.h"
#include "store/index_lines.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/store_globals.h"

#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace zora {

namespace {

namespace L = index_line;

constexpr long ReminderEvery = 99;
constexpr long OptimiseAbove = 100;

std::string Line(std::size_t r, std::size_t k) {
    return DecodeStoreLine(MailHeadList[r + k]);
}

// Whole days from the record's date to today; false for a date that does not read.
bool AgeInDays(std::size_t r, double today, long& age) {
    // Both sides are floored before the subtraction, so calendar days count and not spans of 24
    // hours: a date of 99.9 is one day old at 100.1, while 100.0 is zero days old at 100.9.
    double date = 0;
    if (!TryParseStoreDate(MailHeadList[r + L::Date], date)) return false;
    age = static_cast<long>(std::floor(today) - std::floor(date));
    return true;
}

// The live records the test picks, as selections for RemoveMailRecords.
template <typename Pick>
MailSelectionList SelectLive(Pick&& pick) {
    MailSelectionList selection;
    // The lock covers the walk and each call of `pick`. The selection holds decoded copies and no
    // record positions, so it stays usable after the lock is released.
    LockGuard lock(MailHeadLock);
    const std::string tombstone = EncodeStoreLine("1");
    for (const std::size_t r : MailHeadList.Records()) {
        if (MailHeadList[r + L::Deleted] == tombstone) continue;
        const std::string folder = Line(r, L::Folder);
        if (!pick(r, folder)) continue;
        selection.push_back({Line(r, L::From), Line(r, L::Subject), Line(r, L::Date), Line(r, L::ToAddress),
                             folder, Line(r, L::Id), false});
    }
    return selection;
}

long RemoveSelected(MailSelectionList selection) {
    const long n = static_cast<long>(selection.size());
    if (n == 0) return 0;
    RemoveMailRecords(selection);
    // The count relies on RemoveMailRecords taking removed entries out of the selection: 5 before
    // and 2 left over mean 3 removed.
    return n - static_cast<long>(selection.size());
}

std::vector<TFolder> AllFolderSettings() {
    std::vector<TFolder> folders;
    for (long i = 0; i <= LastFolderIndex(); ++i) {
        TFolder f;
        LoadFolderSettingsAt(i, f);
        folders.push_back(f);
    }
    return folders;
}

} // namespace

long CountProgramStart(const std::function<void()>& askOptimise) {
    DonationReminderDue = false; // a logout's new start counts afresh
    const std::string path = UserFolder + "RunCounter.dat";
    long count = 0;
    if (std::filesystem::exists(path)) {
        StringList file;
        file.LoadFromFile(path);
        if (file.Count() > 0 && !file[0].empty()) {
            try {
                count = std::stol(file[0]);
            } catch (const std::exception&) {
                count = 0; // a damaged counter starts again
            }
        }
    }
    ++count;
    if (count % ReminderEvery == 0 && !DonationMade()) DonationReminderDue = true;
    // In a round that begins at 0, start 99 sets the reminder, 100 passes quietly, and 101 asks
    // and is saved as 0 whatever the answer was.
    if (count > OptimiseAbove) {
        if (askOptimise) askOptimise();
        count = 0;
    }
    StringList file;
    file.Add(std::to_string(count));
    file.SaveToFile(path);
    return count;
}

bool DonationMade() {
    // With an error code `exists` does not throw; a path that cannot be examined counts as no
    // donation.
    std::error_code ec;
    return std::filesystem::exists(ProgramFolder + "Donation.dat", ec);
}

long ApplyFolderAgeRules(double today) {
    const std::vector<TFolder> folders = AllFolderSettings();
    LockGuard lock(MailHeadLock);
    const std::string tombstone = EncodeStoreLine("1");
    const std::string changed = EncodeStoreLine("3");
    // The folders each record left in this run: a rule never sends it back.
    std::unordered_map<std::size_t, std::vector<std::string>> left;
    long moves = 0;
    for (const TFolder& rule : folders) {
        if (rule.MoveAfterDays == -1) continue;
        const std::string target = rule.MoveTarget;
        for (const std::size_t r : MailHeadList.Records()) {
            if (MailHeadList[r + L::Deleted] == tombstone || Line(r, L::Folder) != rule.Path) continue;
            long age = 0;
            if (!AgeInDays(r, today, age) || age <= rule.MoveAfterDays) continue;
            // Stops two rules from passing a mail back and forth. With A moving to B and B moving
            // to A, an old mail in A goes to B and A is noted; the rule of B then finds its target
            // A in the list and leaves the mail there.
            auto& gone = left[r];
            if (std::find(gone.begin(), gone.end(), target) != gone.end()) continue;
            gone.push_back(rule.Path);
            // Must come before the folder line is overwritten. Only an empty OrigFolder is filled,
            // so a mail going from A to B to C still names A.
            if (Line(r, L::OrigFolder).empty())
                MailHeadList.SetLine(r + L::OrigFolder, std::string(MailHeadList[r + L::Folder]));
            MailHeadList.SetLine(r + L::Folder, EncodeStoreLine(target));
            MailHeadList.SetLine(r + L::SyncState, changed);
            ++moves;
        }
    }
    SafeSaveMailHead();
    return moves;
}

long ExpireFolderMails(double today) {
    std::unordered_map<std::string, long> limits;
    for (const TFolder& f : AllFolderSettings())
        if (f.DeleteAfterDays != -1) limits.emplace(f.Path, f.DeleteAfterDays);
    // Without a single delete limit the walk over the index is spared.
    if (limits.empty()) return 0;
    return RemoveSelected(SelectLive([&](std::size_t r, const std::string& folder) {
        const auto it = limits.find(folder);
        long age = 0;
        return it != limits.end() && AgeInDays(r, today, age) && age > it->second;
    }));
}

long EmptyFolders(const StringList& folders) {
    return RemoveSelected(SelectLive([&](std::size_t, const std::string& folder) {
        for (std::size_t i = 0; i < folders.Count(); ++i)
            if (folders[i] == folder) return true;
        return false;
    }));
}

long EmptyDeletedFolders() {
    // Held through selection and removal; SelectLive takes the same lock again on this thread.
    LockGuard lock(MailHeadLock); // guards DeletedFoldersList
    return EmptyFolders(DeletedFoldersList);
}

long EmptyAccountFoldersB() {
    return EmptyFolders(SpamFoldersList);
}

long EmptyAccountFoldersA() {
    return EmptyFolders(OutgoingFoldersList);
}

} // namespace zora
