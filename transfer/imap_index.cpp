/*
 * Reads and updates index records, each a run of encoded lines in MailHeadList where a field is
 * the record's first line plus an offset. Searches encode the wanted value once and compare
 * encoded text. Record positions are used only under the lock that found them: callers receive
 * copies, and a later write finds its record again by account, key and Id, doing nothing when it
 * no longer matches.
 */
#include "transfer/imap_index.h"

#include "core/locks.h"
#include "core/settings_store.h"
#include "core/string_list.h"
#include "core/text_helpers.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

namespace zora {

namespace {

namespace L = index_line;

// Decodes one field of the record starting at r; the caller must hold MailHeadLock, or r may no
// longer point at that record.
std::string Line(std::size_t r, std::size_t line) {
    return DecodeStoreLine(MailHeadList[r + line]);
}

// Calls each(first line) for every record of the account that is no
// tombstone. The caller holds MailHeadLock.
template <typename Each>
void ForAccountRecords(const std::string& accountName, Each each) {
    const std::string account = EncodeStoreLine(accountName);
    const std::string tombstone = EncodeStoreLine("1");
    for (const std::size_t r : MailHeadList.Records()) {
        if (MailHeadList[r + L::Account] != account || MailHeadList[r + L::Deleted] == tombstone) continue;
        each(r);
    }
}

// The record of the account with this key and Id line; npos when there is none.
std::size_t FindByKeyAndId(const std::string& accountName, const std::string& key, const std::string& id) {
    const std::string account = EncodeStoreLine(accountName);
    const std::string keyLine = EncodeStoreLine(key);
    // Narrows by Id first, then checks account and key. An empty key matches a record without one,
    // which is how a mail filed locally is found again. With duplicates the first match wins.
    for (const std::size_t r : MailHeadList.RecordsWithId(EncodeStoreLine(id)))
        if (MailHeadList[r + L::Account] == account && MailHeadList[r + L::ServerUid] == keyLine) return r;
    return MailIndexList::npos;
}

bool InList(const StringList& list, const std::string& text) {
    return list.IndexOf(text) >= 0;
}

} // namespace

std::vector<ImapLocalChange> LocalImapChanges(const std::string& accountName) {
    const LockGuard lock(MailHeadLock);
    std::vector<ImapLocalChange> changes;
    const std::string changed = EncodeStoreLine("3");
    ForAccountRecords(accountName, [&](std::size_t r) {
        if (MailHeadList[r + L::SyncState] != changed) return;
        ImapLocalChange change;
        try {
            ReadMailHeadRecord(change.Record, r);
        } catch (const StoreError&) {
            return; // a damaged record is reported at login and left alone
        }
        change.DateText = Line(r, L::Date);
        changes.push_back(std::move(change));
    });
    return changes;
}

void SettleLocalImapChange(const ImapLocalChange& change, const std::string& newKey) {
    const LockGuard lock(MailHeadLock);
    const TMailFile& was = change.Record;
    const std::size_t r = FindByKeyAndId(was.Account, was.ServerUid, was.Id);
    // The lock was free while the server was spoken to, so the record may be gone, rekeyed or
    // already settled.
    if (r == MailIndexList::npos || Line(r, L::SyncState) != "3") return;
    // The key is stored before the folder test because the message already has its new place on
    // the server. Example: a mail moved from A to B is uploaded while the user moves it on to C;
    // it gets the key in B and keeps state 3, so the next check starts from B.
    if (!newKey.empty()) MailHeadList.SetLine(r + L::ServerUid, EncodeStoreLine(newKey));
    if (Line(r, L::Folder) != was.Folder) return; // moved again: mirrored at the next check
    MailHeadList.SetLine(r + L::SyncState, EncodeStoreLine("0"));
    MailHeadList.SetLine(r + L::OrigFolder, EncodeStoreLine(""));
}

std::vector<ImapWaitingMail> WaitingImapMails(const std::string& accountName, const std::string& mailbox,
                                              const std::string& uidValidity) {
    const LockGuard lock(MailHeadLock);
    std::vector<ImapWaitingMail> waiting;
    ForAccountRecords(accountName, [&](std::size_t r) {
        std::string key = Line(r, L::ServerUid);
        const std::optional<ImapKey> parsed = ParseImapKey(key);
        if (!parsed || parsed->Mailbox != mailbox) return;
        // Leaves out keys that are valid now. With uidValidity "18", a key holding 18 and UID 23
        // is skipped, while one holding 17, or one with no UID, is returned.
        if (!parsed->Waiting() && parsed->UidValidity == uidValidity) return;
        std::string id = Line(r, L::Id);
        std::string messageId = TextAfterDash(id);
        waiting.push_back({std::move(key), std::move(id), std::move(messageId)});
    });
    return waiting;
}

bool ImapKeyKnown(const std::string& accountName, const std::string& key) {
    const LockGuard lock(MailHeadLock);
    const std::string account = EncodeStoreLine(accountName);
    // The Deleted line is not looked at, unlike in ForAccountRecords, so a tombstone still makes
    // its key known.
    for (const std::size_t r : MailHeadList.RecordsWithUid(EncodeStoreLine(key)))
        if (MailHeadList[r + L::Account] == account) return true;
    return false;
}

void RekeyImapMail(const std::string& accountName, const ImapWaitingMail& mail, const std::string& newKey) {
    const LockGuard lock(MailHeadLock);
    const std::size_t r = FindByKeyAndId(accountName, mail.Key, mail.Id);
    if (r != MailIndexList::npos) MailHeadList.SetLine(r + L::ServerUid, EncodeStoreLine(newKey));
}

void ForgetImapKeys(const std::string& accountName, const std::vector<std::string>& keys) {
    const LockGuard lock(MailHeadLock);
    const std::string account = EncodeStoreLine(accountName);
    const std::string none = EncodeStoreLine("");
    for (const std::string& key : keys)
        for (const std::size_t r : MailHeadList.RecordsWithUid(EncodeStoreLine(key)))
            if (MailHeadList[r + L::Account] == account) MailHeadList.SetLine(r + L::ServerUid, none);
}

bool SettleVanishedImapMails(const TMailAccount& account, const std::string& mailbox,
                             const std::string& uidValidity, const StringList& mailboxes, char separator,
                             bool moveVanished) {
    const bool tombstones = CurrentSettings()->RemoveMailsDeletedOnImap;
    const LockGuard lock(MailHeadLock);
    const std::string notSeen = EncodeStoreLine("0");
    const std::string none = EncodeStoreLine("");
    bool changed = false;
    ForAccountRecords(account.Name, [&](std::size_t r) {
        // Records with a local change pending (state 3) are passed over here and keep the key
        // their upload needs.
        if (MailHeadList[r + L::SyncState] != notSeen) return;
        const std::optional<ImapKey> key = ParseImapKey(Line(r, L::ServerUid));
        if (!key || key->Mailbox != mailbox) return;
        changed = true;
        // The key goes first, whatever follows; the tests below decide only whether the mail is
        // moved as well.
        MailHeadList.SetLine(r + L::ServerUid, none);
        if (!moveVanished || key->Waiting() || key->UidValidity != uidValidity) return;
        // Translates the record's folder back to a mailbox name. With incoming folder "In\" and
        // separator '/', "In\Work\Old\" gives "Work/Old", and the mail moves only if that name is
        // in mailboxes. A mail in "In\" itself gives none and stays.
        const std::optional<std::string> folderMailbox =
            FolderMailbox(account, Line(r, L::Folder), separator);
        if (!folderMailbox || !InList(mailboxes, *folderMailbox)) return;
        MailHeadList.SetLine(r + L::Folder, EncodeStoreLine(account.DeletedFolder));
        if (tombstones) MailHeadList.SetLine(r + L::Deleted, EncodeStoreLine("1"));
    });
    return changed;
}

} // namespace zora
