/*
 * Reads all accounts once, builds each derived list in a local and then moves the results into the
 * globals. The slow part thus runs without a lock. Each of the two locks covers a single move, and
 * they are not held together, so no lock order arises here.
 */
#include "transfer/account_derived_lists.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "transfer/account_list.h"

namespace zora {

namespace {

// A to-send folder counts as present only at a pair's first place: a sent
// folder that happens to carry the same path is another thing.
bool HasToSendFolder(const StringList& pairs, const std::string& folder) {
    for (std::size_t i = 0; i < pairs.Count(); i += 2)
        if (pairs[i] == folder) return true;
    return false;
}

} // namespace

std::vector<std::string> FillAccountDerivedLists() {
    const std::vector<TMailAccount> accounts = ReadAllAccounts();

    StringList names, timers, deleted, outgoing, spam, sendPairs, temp;
    // Paths that differ only in case count as two temp folders in the IndexOf test below.
    temp.SetCaseSensitive(true);
    for (const TMailAccount& a : accounts) {
        names.Add(a.Name);
        if (a.CheckInterval != -1) {
            // Three entries per account: an interval of 10 gives Home, 10, 10, so the countdown
            // starts full.
            timers.Add(a.Name);
            timers.Add(std::to_string(a.CheckInterval)); // seconds left
            timers.Add(std::to_string(a.CheckInterval)); // interval
        }
        deleted.Add(a.DeletedFolder);
        deleted.Add(a.Name);
        outgoing.Add(a.SentFolder);
        spam.Add(a.SpamFolder);
        if (!HasToSendFolder(sendPairs, a.ToSendFolder)) {
            sendPairs.Add(a.ToSendFolder);
            sendPairs.Add(a.SentFolder);
        }
        if (temp.IndexOf(a.DraftsFolder) < 0) temp.Add(a.DraftsFolder);
    }

    AccountCheckTimers = std::move(timers);
    OutgoingFoldersList = std::move(outgoing);
    SpamFoldersList = std::move(spam);
    TempFoldersList = std::move(temp);
    {
        LockGuard guard(MailHeadLock);
        DeletedFoldersList = std::move(deleted);
    }
    {
        LockGuard guard(SendFolderPairsLock);
        SendFolderPairs = std::move(sendPairs);
    }
    names.Sort();
    return names.Lines();
}

} // namespace zora
