#include "transfer/imap_upload.h"

#include "core/text_helpers.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/stored_message.h"
#include "store/unread_list.h"
#include "transfer/check_run.h"
#include "transfer/downloaded_record.h"
#include "transfer/imap_index.h"
#include "transfer/imap_keys.h"
#include "transfer/imap_setup.h"
#include "transfer/transfer_globals.h"

#include <algorithm>

namespace zora {

namespace {

bool Listed(const std::string& mailbox) {
    return ImapFolderList.IndexOf(mailbox) >= 0;
}

// The old mailbox selected, unless it is already.
bool Select(TIdIMAP4& client, const std::string& mailbox) {
    if (client.ConnectionState() == csSelected && client.MailBox().Name == mailbox) return true;
    return client.SelectMailBox(mailbox);
}

class Upload {
public:
    // Copies in one mailbox whose answer never came (a cut, a crash) are
    // there, unknown to the index: a mail moved or filed again is looked
    // for among them by its Message-ID before it is copied or appended a
    // second time.
    Upload(ImapComponents& imap, const TMailAccount& account, ImapFlaggedMessages& flagged)
        : client_(imap.Client), account_(account), flagged_(flagged) {}

    // Each returns whether the record was settled.
    bool Move(const ImapLocalChange& change, const ImapKey& key);
    bool Append(const ImapLocalChange& change);

private:
    void Failed(const std::string& what) {
        CheckLog(account_.Name + ": " + what + "; it is tried again at the next check.");
    }
    // The copy's key after a UID COPY the server confirmed; empty when the
    // message was no longer there to copy.
    std::string CopyKey(const std::string& mailbox, const TIdUIDPlusResult& copied) const;
    // The key of a message of the mailbox that the index does not know and
    // that has the record's Message-ID; empty when there is none. Leaves
    // the mailbox selected.
    std::string FindUnknownCopy(const std::string& mailbox, const TMailFile& record);

    TIdIMAP4& client_;
    const TMailAccount& account_;
    ImapFlaggedMessages& flagged_;
    // By mailbox: the keys of its messages unknown to the index, by Message-ID.
    std::map<std::string, std::multimap<std::string, std::string>> unknown_;
};

std::string Upload::FindUnknownCopy(const std::string& mailbox, const TMailFile& record) {
    const std::string messageId = TextAfterDash(record.Id);
    if (!Select(client_, mailbox)) return {};
    auto listed = unknown_.find(mailbox);
    if (listed == unknown_.end()) {
        listed = unknown_.emplace(mailbox, std::multimap<std::string, std::string>()).first;
        const int count = client_.MailBox().TotalMsgs;
        StringList uids, states;
        if (count > 0 && client_.RetrieveUIDsAndStates(1, count, uids, states)) {
            for (int n = 1; n <= count; ++n) {
                const std::string key = MakeImapKey(mailbox, client_.MailBox().UIDValidity, uids[n - 1]);
                TIdMessage header;
                if (ImapKeyKnown(account_.Name, key) || !client_.RetrieveHeader(n, header)) continue;
                listed->second.emplace(ReadDownloadedTexts(header).MessageId, key);
            }
        }
    }
    if (messageId.empty()) return {};
    const auto found = listed->second.find(messageId);
    if (found == listed->second.end()) return {};
    std::string key = found->second;
    listed->second.erase(found);
    return key;
}

std::string Upload::CopyKey(const std::string& mailbox, const TIdUIDPlusResult& copied) const {
    if (!copied.UID.empty()) return MakeImapKey(mailbox, copied.UIDValidity, copied.UID);
    // A server that tells the new UIDs tells none when nothing was copied: a
    // UID COPY of a message that is gone succeeds.
    if (client_.HasUIDPlus()) return {};
    return WaitingImapKey(mailbox);
}

bool Upload::Move(const ImapLocalChange& change, const ImapKey& key) {
    const TMailFile& record = change.Record;
    const std::optional<std::string> target =
        FolderMailbox(account_, record.Folder, client_.MailBoxSeparator);
    // A move the server has no mailbox for stays local.
    if (!target || *target == key.Mailbox || !Listed(*target) || !Listed(key.Mailbox)) {
        SettleLocalImapChange(change, {});
        return true;
    }
    if (!Select(client_, key.Mailbox)) {
        Failed("the mailbox \"" + key.Mailbox + "\" cannot be selected to move \"" + record.Subject + "\"");
        return false;
    }
    // A key of another UIDVALIDITY names no message: the mailbox's walk finds
    // the message again by its Message-ID, and the next check moves it.
    if (client_.MailBox().UIDValidity != key.UidValidity) return false;
    if (client_.MailBox().State == TIdMailBoxState::msReadOnly) {
        CheckLog(account_.Name + ": \"" + key.Mailbox + "\" is read-only; \"" + record.Subject +
                 "\" stays there on the server.");
        SettleLocalImapChange(change, {});
        return true;
    }
    std::string newKey = FindUnknownCopy(*target, record);
    if (!Select(client_, key.Mailbox)) {
        Failed("the mailbox \"" + key.Mailbox + "\" cannot be selected to move \"" + record.Subject + "\"");
        return false;
    }
    TIdUIDPlusResult copied;
    if (newKey.empty()) {
        if (!client_.UIDCopyMsg(key.Uid, *target, &copied)) {
            Failed("\"" + record.Subject + "\" could not be copied to \"" + *target + "\"");
            return false;
        }
        newKey = CopyKey(*target, copied);
    }
    if (!newKey.empty()) {
        if (!client_.UIDDeleteMsg(key.Uid))
            CheckLog(account_.Name + ": \"" + record.Subject + "\" could not be flagged deleted in \"" +
                     key.Mailbox + "\"; it is there twice now.");
        else if (!client_.UIDExpungeMsgs({key.Uid}))
            flagged_[key.Mailbox].push_back(key.Uid);
    }
    SettleLocalImapChange(change, newKey);
    return true;
}

bool Upload::Append(const ImapLocalChange& change) {
    const TMailFile& record = change.Record;
    const std::optional<std::string> mailbox =
        FolderMailbox(account_, record.Folder, client_.MailBoxSeparator);
    if (!mailbox || !Listed(*mailbox)) {
        SettleLocalImapChange(change, {});
        return true;
    }
    std::unique_ptr<TIdMessage> message;
    try {
        message = LoadStoredMessage(record);
    } catch (const StoreError& e) {
        // Damage does not heal by waiting: the mail stays local.
        CheckLog(account_.Name + ": \"" + record.Subject + "\" cannot be read for the upload: " + e.what());
        SettleLocalImapChange(change, {});
        return true;
    }
    CheckLog("Upload " + record.Subject);
    if (const std::string copy = FindUnknownCopy(*mailbox, record); !copy.empty()) {
        SettleLocalImapChange(change, copy);
        return true;
    }
    const bool unread = FindUnread(record.Subject, record.From, change.DateText, record.Id, false);
    // The stored message goes whole, its Message-ID as it is: the next walk
    // knows the mail by it when the server does not tell the new UID.
    TIdUIDPlusResult appended;
    const TIdMessageFlags flags = unread ? TIdMessageFlags{0} : TIdMessageFlags{mfSeen};
    if (!client_.AppendMsg(*mailbox, *message, flags, &appended)) {
        Failed("\"" + record.Subject + "\" could not be appended to \"" + *mailbox + "\"");
        return false;
    }
    SettleLocalImapChange(change, appended.UID.empty()
                                      ? WaitingImapKey(*mailbox)
                                      : MakeImapKey(*mailbox, appended.UIDValidity, appended.UID));
    return true;
}

} // namespace

bool ImapUploadChanges(ChkMThread& run, ImapComponents& imap, const TMailAccount& account,
                       ImapFlaggedMessages& flagged) {
    std::vector<ImapLocalChange> changes = LocalImapChanges(account.Name);
    if (changes.empty()) return false;
    // Moves out of one mailbox one after another: one SELECT serves them.
    std::stable_sort(changes.begin(), changes.end(), [](const ImapLocalChange& a, const ImapLocalChange& b) {
        return a.Record.ServerUid < b.Record.ServerUid;
    });
    Upload upload(imap, account, flagged);
    bool settled = false;
    for (const ImapLocalChange& change : changes) {
        if (CheckCancelled(run)) break;
        if (change.Record.ServerUid.empty()) {
            settled |= upload.Append(change);
            continue;
        }
        const std::optional<ImapKey> key = ParseImapKey(change.Record.ServerUid);
        if (!key) {
            SettleLocalImapChange(change, {}); // no message of this server
            settled = true;
        } else if (!key->Waiting()) {
            settled |= upload.Move(change, *key);
        }
        // A key that waits for its UID: the mailbox's walk gives it one first.
    }
    if (!settled) return false;
    try {
        SafeSaveMailHead();
    } catch (const std::exception& e) {
        CheckLog(e.what());
    }
    return true;
}

} // namespace zora
