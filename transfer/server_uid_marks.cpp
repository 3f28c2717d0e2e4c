/*
 * Rewrites single lines of one account's index records in two passes around a mail check. The
 * first turns state "1" into "0", the check marks what it sees with "1", and the second blanks the
 * server id of what is still "0". Without the first pass a vanished message would keep its old "1"
 * and its id.
 */
#include "transfer/server_uid_marks.h"

#include "core/locks.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/store_globals.h"

namespace zora {

namespace {

namespace L = index_line;

// Calls change(first line) for each record of the account that has a server
// id and the given SyncState.
template <typename Change>
void ForRecordsWithState(const std::string& accountName, const std::string& state, Change change) {
    // Held over the whole walk, the calls of change included, so that r still points at the same
    // record when SetLine writes.
    const LockGuard lock(MailHeadLock);
    // The index holds encoded lines, so the wanted values are encoded once and compared in that
    // form.
    const std::string account = EncodeStoreLine(accountName);
    const std::string encodedState = EncodeStoreLine(state);
    const std::string noUid = EncodeStoreLine("");
    for (const std::size_t r : MailHeadList.Records()) {
        if (MailHeadList[r + L::Account] != account || MailHeadList[r + L::ServerUid] == noUid) continue;
        if (MailHeadList[r + L::SyncState] == encodedState) change(r);
    }
}

} // namespace

void ResetServerFlags(const std::string& accountName) {
    const std::string notSeen = EncodeStoreLine("0");
    ForRecordsWithState(accountName, "1",
                        [&](std::size_t r) { MailHeadList.SetLine(r + L::SyncState, notSeen); });
}

void ForgetVanishedUids(const std::string& accountName) {
    const std::string noUid = EncodeStoreLine("");
    ForRecordsWithState(accountName, "0",
                        [&](std::size_t r) { MailHeadList.SetLine(r + L::ServerUid, noUid); });
}

} // namespace zora
