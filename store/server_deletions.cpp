#include "store/server_deletions.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "core/text_helpers.h"
#include "store/account_folders.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

#include <cmath>
#include <filesystem>

namespace zora {

namespace {

namespace L = index_line;

std::string FileName() {
    return UserFolder + "ServerDel.dat";
}

// More whole days than the limit lie between the date and today.
bool OlderThan(double date, int dayLimit) {
    return dayLimit != -1 && std::trunc(NowDayCount()) - std::trunc(date) > dayLimit;
}

void AddNumber(StringList& deletions, int messageNumber) {
    deletions.Add(std::to_string(messageNumber));
}

void AddNumberOnce(StringList& deletions, int messageNumber) {
    std::string number = std::to_string(messageNumber);
    if (deletions.IndexOf(number) < 0) deletions.Add(std::move(number));
}

// The record's date, unless its line is damaged. The caller holds MailHeadLock.
bool ReadDate(std::size_t r, double& date) {
    try {
        date = ParseIndexDate(DecodeStoreLine(MailHeadList[r + L::Date]));
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

// The stored mail was deleted here: it lies in a deleted-items folder or is
// a tombstone. The caller holds MailHeadLock.
bool DeletedHere(std::size_t r) {
    return DecodeStoreLine(MailHeadList[r + L::Deleted]) == "1" ||
           IsDeletedItemsFolder(DecodeStoreLine(MailHeadList[r + L::Folder]));
}

// Takes every pending deletion of the UID under the account.
void TakePendingDeletions(const std::string& uid, const std::string& accountName, int messageNumber,
                          StringList& deletions) {
    LockGuard lock(UnreadLock);
    bool taken = false;
    for (std::size_t i = 0; i + 1 < ServerDelList.Count();) {
        if (ServerDelList[i] == accountName && ServerDelList[i + 1] == uid) {
            AddNumber(deletions, messageNumber);
            ServerDelList.Delete(i);
            ServerDelList.Delete(i);
            taken = true;
        } else {
            i += 2;
        }
    }
    if (taken) ServerDelList.SaveToFile(FileName());
}

// keepLocalChange: a record changed locally (SyncState 3) keeps its mark
// until the change is on the server (IMAP).
bool Collect(const std::string& uid, const TMailAccount& account, int messageNumber, StringList& deletions,
             int dayLimit, bool flaggedDeleted, bool keepLocalChange) {
    TakePendingDeletions(uid, account.Name, messageNumber, deletions);

    LockGuard lock(MailHeadLock);
    const std::string uidLine = EncodeStoreLine(uid);
    const std::string accountLine = EncodeStoreLine(account.Name);
    bool matched = false;
    for (const std::size_t r : MailHeadList.RecordsWithUid(uidLine)) {
        if (MailHeadList[r + L::Account] != accountLine) continue;
        matched = true;
        const bool changedHere = keepLocalChange && MailHeadList[r + L::SyncState] == EncodeStoreLine("3");
        if (!flaggedDeleted && !changedHere) MailHeadList.SetLine(r + L::SyncState, EncodeStoreLine("1"));
        // A damaged date (reported at login) gives no age: the mail is kept.
        double date = 0;
        if (ReadDate(r, date) && OlderThan(date, dayLimit)) AddNumber(deletions, messageNumber);
        if (account.DeleteFromServer && DeletedHere(r)) AddNumberOnce(deletions, messageNumber);
        break;
    }
    // A mail whose record damage hides may be stored all the same.
    if (!matched && MailHeadList.InDamagedLines(uidLine)) return false;
    return !matched && !flaggedDeleted;
}

// The first record of the account that is the mail, or npos. The caller
// holds MailHeadLock.
std::size_t FindKnownMail(const std::string& messageId, const std::string& from,
                          const std::string& accountName, double date) {
    const std::string fromLine = EncodeStoreLine(from);
    const CalendarTime when = DecodeDayCount(date);
    for (const std::size_t r : MailHeadList.Records()) {
        if (MailHeadList[r + L::From] != fromLine ||
            TextAfterDash(DecodeStoreLine(MailHeadList[r + L::Id])) != messageId)
            continue;
        if (DecodeStoreLine(MailHeadList[r + L::Account]) != accountName) continue;
        // The same sender and Message-ID under a damaged date: most likely the mail.
        double stored = 0;
        if (!ReadDate(r, stored) || DecodeDayCount(stored) == when) return r;
    }
    return MailIndexList::npos;
}

} // namespace

void RenameAccountInServerDelList(const std::string& oldName, const std::string& newName) {
    LockGuard lock(UnreadLock);
    bool changed = false;
    for (std::size_t i = 0; i + 1 < ServerDelList.Count(); i += 2)
        if (ServerDelList[i] == oldName) {
            ServerDelList[i] = newName;
            changed = true;
        }
    if (changed) ServerDelList.SaveToFile(FileName());
}

void LoadServerDelList() {
    LockGuard lock(UnreadLock);
    ServerDelList.Clear();
    if (std::filesystem::exists(FileName())) ServerDelList.LoadFromFile(FileName());
    if (ServerDelList.Count() % 2 != 0) ServerDelList.Clear();
}

bool CollectServerDeletions(const std::string& uid, const TMailAccount& account, int messageNumber,
                            StringList& deletions, int dayLimit, bool flaggedDeleted) {
    return Collect(uid, account, messageNumber, deletions, dayLimit, flaggedDeleted, true);
}

bool CollectServerDeletions2(const std::string& uid, const TMailAccount& account, int messageNumber,
                             StringList& deletions, int dayLimit) {
    return Collect(uid, account, messageNumber, deletions, dayLimit, false, false);
}

bool HiddenByIndexDamage(const std::string& uid, const std::string& accountName) {
    LockGuard lock(MailHeadLock);
    const std::string uidLine = EncodeStoreLine(uid);
    if (!MailHeadList.InDamagedLines(uidLine)) return false;
    const std::string accountLine = EncodeStoreLine(accountName);
    for (const std::size_t r : MailHeadList.RecordsWithUid(uidLine))
        if (MailHeadList[r + L::Account] == accountLine) return false;
    return true;
}

bool IsUnknownMail(const std::string& messageId, const std::string& from, const std::string& accountName,
                   double date) {
    LockGuard lock(MailHeadLock);
    return FindKnownMail(messageId, from, accountName, date) == MailIndexList::npos;
}

bool IsUnknownMail2(const std::string& messageId, const std::string& from, const std::string& accountName,
                    double date, const TMailAccount& account, int messageNumber, StringList& deletions,
                    int dayLimit) {
    if (OlderThan(date, dayLimit)) AddNumber(deletions, messageNumber);
    LockGuard lock(MailHeadLock);
    const std::size_t r = FindKnownMail(messageId, from, accountName, date);
    if (r == MailIndexList::npos) return true;
    if (account.DeleteFromServer && DeletedHere(r)) AddNumberOnce(deletions, messageNumber);
    return false;
}

} // namespace zora
