#include "transfer/imap_mailbox_walk.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/number_text.h"
#include "store/folder_settings.h"
#include "store/server_deletions.h"
#include "transfer/check_run.h"
#include "transfer/downloaded_record.h"
#include "transfer/imap_index.h"
#include "transfer/imap_keys.h"
#include "transfer/imap_setup.h"
#include "transfer/index_group_save.h"
#include "transfer/message_download.h"
#include "transfer/preview_servers.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace zora {

namespace {

// One message of the selected mailbox as the listing gave it. Numbers
// handed to the store, the save threads and the delete list are the
// listing's (its index + 1); Number follows what the server reports
// expunged meanwhile and is what a FETCH asks for.
struct ListedMessage {
    std::string Uid; // empty: its UID and flags could not be had
    std::string State;
    int Number = 0; // 0 once expunged
    bool Seen() const { return State == "1" || State == "4"; }
    bool FlaggedDeleted() const { return State == "3" || State == "4"; }
};

void AddOnce(StringList& list, int number) {
    const std::string text = std::to_string(number);
    if (list.IndexOf(text) < 0) list.Add(text);
}

bool SkipFlagSet(int number) {
    const std::size_t at = static_cast<std::size_t>(number) - 1;
    return at < ServerSkipFlags.Count() && ServerSkipFlags[at] == "true";
}

// The mailbox's folder (and those of the levels above it) exist, so that
// every mailbox shows in the folder tree, an empty one too.
void AddMailboxFolders(const TMailAccount& account, const std::string& mailbox, char separator) {
    std::size_t end = 0;
    do {
        end = separator == '\0' ? std::string::npos : mailbox.find(separator, end);
        const std::string level = mailbox.substr(0, end);
        if (end != std::string::npos) ++end;
        if (level.empty()) continue;
        const std::string folder = MailboxFolder(account, level, separator);
        if (FindFolderSettings(folder) < 0 && AddFolderSettings(folder)) FolderTreeChanged = true;
    } while (end != std::string::npos);
}

class MailboxWalk {
public:
    MailboxWalk(ChkMThread& run, ImapComponents& imap, std::size_t index, ImapWalk& walk)
        : run_(run), client_(imap.Client), account_(CurrentCheckAccount), index_(index), walk_(walk),
          name_(ImapFolderList[index]) {}

    ImapWalkEnd Run();

private:
    bool Stopped() { return CheckCancelled(run_); }
    void StartCounts();
    bool Select();
    // Lists every message; false when some could not be had.
    bool List();
    bool ListOneByOne();
    void FollowExpunges();
    std::string KeyOf(const ListedMessage& m) const { return MakeImapKey(name_, validity_, m.Uid); }
    // A message the index does not know may be one that waits for its key.
    void MatchWaiting(const ListedMessage& m, const std::string& key);
    // Which messages to download; the rest may be queued for deletion.
    std::vector<std::size_t> Scan();
    // False when the connection was lost.
    bool Download(const std::vector<std::size_t>& downloads);
    // Marks and expunges what is queued; false after a stop.
    bool DeleteQueued(bool savedJustNow);
    void SettleVanished();

    ChkMThread& run_;
    TIdIMAP4& client_;
    const TMailAccount& account_;
    std::size_t index_;
    ImapWalk& walk_;
    std::string name_;
    std::string validity_;
    std::vector<ListedMessage> listed_;
    std::vector<ImapWaitingMail> waiting_;
    std::vector<bool> waitingMatched_;
    bool complete_ = false;
    bool stopped_ = false;
    std::size_t expunges_ = 0; // reported since the select
};

void MailboxWalk::StartCounts() {
    const LockGuard counting(SaveCountLock);
    run_.SaversStarted = 0;
    SaveThreadsFinished = 0;
    ServerDeleteList.Clear();
}

bool MailboxWalk::Select() {
    const bool selected = client_.SelectMailBox(name_);
    run_.ServerCount = selected ? client_.MailBox().TotalMsgs : -1;
    CheckLog(name_);
    if (!selected) return false;
    validity_ = client_.MailBox().UIDValidity;
    run_.MailboxPath = MailboxPath(name_, client_.MailBoxSeparator);
    AddMailboxFolders(account_, name_, client_.MailBoxSeparator);
    return true;
}

bool MailboxWalk::List() {
    const int count = std::max(run_.ServerCount, 0);
    listed_.assign(static_cast<std::size_t>(count), {});
    for (int n = 1; n <= count; ++n)
        listed_[n - 1].Number = n;
    // An empty mailbox asks for nothing: "FETCH 1:0" is no range.
    if (count == 0) return true;
    StringList uids, states;
    if (client_.RetrieveUIDsAndStates(1, count, uids, states) && uids.Count() == listed_.size()) {
        for (std::size_t i = 0; i < listed_.size(); ++i) {
            listed_[i].Uid = uids[i];
            listed_[i].State = states[i];
        }
        return true;
    }
    return ListOneByOne();
}

bool MailboxWalk::ListOneByOne() {
    bool all = true;
    for (ListedMessage& m : listed_) {
        if (Stopped()) {
            stopped_ = true;
            return false;
        }
        std::string uid;
        TIdMessageFlags flags = 0;
        try {
            if (!client_.GetUID(m.Number, uid) || !client_.RetrieveFlags(m.Number, flags))
                throw EIdIMAP4Exception("The server gave no UID and flags of message " +
                                        std::to_string(m.Number) + ".");
        } catch (const EIdIMAP4Exception& e) {
            if (!client_.Connected()) throw;
            CheckLog(e.what());
            CheckLog("Skip one mail");
            all = false;
            continue;
        }
        const bool deleted = (flags & mfDeleted) != 0, seen = (flags & mfSeen) != 0;
        m.Uid = uid;
        m.State = deleted ? (seen ? "4" : "3") : (seen ? "1" : "2");
    }
    return all;
}

void MailboxWalk::FollowExpunges() {
    TIdMailBox& box = client_.MailBox();
    expunges_ += box.DeletedMsgs.size();
    for (const int gone : box.DeletedMsgs)
        for (ListedMessage& m : listed_) {
            if (m.Number == gone)
                m.Number = 0;
            else if (m.Number > gone)
                --m.Number;
        }
    box.DeletedMsgs.clear();
}

void MailboxWalk::MatchWaiting(const ListedMessage& m, const std::string& key) {
    if (waiting_.empty() || m.Number == 0 || ImapKeyKnown(account_.Name, key)) return;
    TIdMessage header;
    if (!client_.RetrieveHeader(m.Number, header)) return;
    const std::string messageId = ReadDownloadedTexts(header).MessageId;
    if (messageId.empty()) return;
    for (std::size_t w = 0; w < waiting_.size(); ++w) {
        if (waitingMatched_[w] || waiting_[w].MessageId != messageId) continue;
        RekeyImapMail(account_.Name, waiting_[w], key);
        waitingMatched_[w] = true;
        return;
    }
}

std::vector<std::size_t> MailboxWalk::Scan() {
    waiting_ = WaitingImapMails(account_.Name, name_, validity_);
    waitingMatched_.assign(waiting_.size(), false);
    const bool deleteKnown = !account_.LeaveOnServer && !run_.HeadersFirst && !account_.PreviewHeaders;
    std::vector<std::size_t> downloads;
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        if (Stopped()) {
            stopped_ = true;
            return {};
        }
        const ListedMessage& m = listed_[i];
        if (m.Uid.empty()) continue;
        const int number = static_cast<int>(i) + 1;
        run_.CurrentMsgNo = number;
        const std::string key = KeyOf(m);
        FollowExpunges();
        MatchWaiting(m, key);
        const bool isNew = CollectServerDeletions(key, account_, number, ServerDeleteList,
                                                  account_.ServerDays, m.FlaggedDeleted());
        if (isNew && !SkipFlagSet(number)) {
            downloads.push_back(i);
            continue;
        }
        if (deleteKnown && !HiddenByIndexDamage(key, account_.Name)) AddOnce(ServerDeleteList, number);
    }
    return downloads;
}

bool MailboxWalk::Download(const std::vector<std::size_t>& downloads) {
    run_.ToDownload = static_cast<int>(downloads.size());
    std::vector<std::size_t> due;
    std::vector<int> numbers;
    // The messages still there, by their numbers now.
    const auto collect = [&] {
        FollowExpunges();
        due.clear();
        numbers.clear();
        for (const std::size_t i : downloads) {
            if (listed_[i].Number == 0) continue; // expunged by another session since the listing
            due.push_back(i);
            numbers.push_back(listed_[i].Number);
        }
    };
    collect();
    if (due.size() != downloads.size()) complete_ = false;
    if (due.empty()) return true;
    // One listing gives every size; with it the fetches can go out ahead.
    const int low = *std::min_element(numbers.begin(), numbers.end());
    const int high = *std::max_element(numbers.begin(), numbers.end());
    std::vector<std::int64_t> sizes;
    if (!client_.RetrieveMsgSizes(low, high, sizes)) sizes.clear();
    const std::size_t expungesBefore = expunges_;
    collect();
    if (expunges_ != expungesBefore) sizes.clear(); // numbered before the expunge
    if (due.size() != downloads.size()) complete_ = false;
    if (due.empty()) return true;
    // Far enough ahead that the server streams while the mails are filed.
    client_.PlanRetrievals(numbers, 64);
    bool renumbered = false;
    for (std::size_t j = 0; j < due.size(); ++j) {
        if (Stopped()) {
            stopped_ = true;
            return true;
        }
        const ListedMessage& m = listed_[due[j]];
        const int number = numbers[j];
        // A server must not report an expunge while it answers fetches; one
        // that does leaves the numbers sent ahead naming other messages.
        // Their answers are read and dropped; the next check fetches them.
        FollowExpunges();
        if (renumbered || m.Number != number) {
            renumbered = true;
            complete_ = false;
            std::ostringstream dropped;
            client_.RetrieveNoDecodeToStream(number, dropped);
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(number - low);
        const std::int64_t size = at < sizes.size() ? sizes[at] : -1;
        run_.CurrentMsgNo = static_cast<int>(due[j]) + 1;
        ++run_.Downloaded;
        DownloadMessage(run_, KeyOf(m), m.Seen(),
                        {[size] { return size; },
                         [this, number](std::string& raw) {
                             std::ostringstream bytes;
                             if (!client_.RetrieveNoDecodeToStream(number, bytes)) return false;
                             raw = std::move(bytes).str();
                             return true;
                         }});
        // A retrieval that broke the connection closed it. Only that is
        // looked at: the answers sent ahead may be waiting in the connection.
        if (client_.IOHandler() == nullptr || !client_.IOHandler()->Opened()) return false;
    }
    return true;
}

bool MailboxWalk::DeleteQueued(bool savedJustNow) {
    std::vector<std::string> uids = walk_.Flagged[name_];
    std::vector<std::string> keys;
    std::set<std::string> queued;
    for (const std::string& line : ServerDeleteList) {
        const std::optional<int> number = ParseInt(line);
        if (!number || *number < 1 || static_cast<std::size_t>(*number) > listed_.size()) continue;
        const ListedMessage& m = listed_[*number - 1];
        if (!m.Uid.empty() && queued.insert(m.Uid).second) keys.push_back(KeyOf(m));
    }
    if (queued.empty() && uids.empty()) return true;
    if (!IndexOnDiskForDeletions(savedJustNow)) {
        CheckLog(account_.Name + ": the index could not be saved, so no mail is deleted on the server.");
        CheckFailed = true;
        return true;
    }
    std::vector<std::string> deletedKeys;
    for (const std::string& key : keys) {
        if (Stopped()) return false;
        const std::string uid = ParseImapKey(key)->Uid;
        // By UID: another session's expunge never makes this a different message.
        if (!client_.UIDDeleteMsg(uid)) continue;
        uids.push_back(uid);
        deletedKeys.push_back(key);
    }
    if (uids.empty()) return true;
    // Without UID EXPUNGE the whole mailbox is expunged, and only now that
    // this session's own flags are set.
    const bool expunged = client_.HasUIDPlus() ? client_.UIDExpungeMsgs(uids) : client_.ExpungeMailBox();
    walk_.Flagged.erase(name_);
    if (!expunged) return true;
    ForgetImapKeys(account_.Name, deletedKeys);
    run_.IndexChanged = true;
    return true;
}

void MailboxWalk::SettleVanished() {
    if (SettleVanishedImapMails(account_, name_, validity_, walk_.Mailboxes, client_.MailBoxSeparator,
                                !walk_.HeadersFirst))
        run_.IndexChanged = true;
}

ImapWalkEnd MailboxWalk::Run() {
    StartCounts();
    const bool selected = Select();
    if (Stopped()) return ImapWalkEnd::Stopped;
    if (!selected) {
        ImapFolderList.Lines()[index_] = "F";
        return ImapWalkEnd::Next;
    }
    if (walk_.HeadersFirst) {
        ServerSkipFlags.Clear();
        SkipAccountDownload = false;
        ImapPreviewServer server(client_);
        WaitForServerPreview(run_, run_.ServerCount, &server);
        if (Stopped()) return ImapWalkEnd::Stopped;
        if (SkipAccountDownload) return ImapWalkEnd::Next;
        run_.IndexChanged = false;
    }
    run_.Downloaded = 0;
    complete_ = List();
    if (stopped_) return ImapWalkEnd::Stopped;
    const std::vector<std::size_t> downloads = Scan();
    if (stopped_) return ImapWalkEnd::Stopped;
    const bool connected = Download(downloads);
    if (stopped_) return ImapWalkEnd::Stopped;
    ImapFolderList.Lines()[index_] = complete_ && connected ? "T" : "F";

    WaitForSaveThreads(run_);
    if (Stopped()) return ImapWalkEnd::Stopped;
    const bool indexChanged = run_.IndexChanged;
    SaveMailHeadListAfterCheck(run_);
    if (!connected) return ImapWalkEnd::EndAccount;
    if (!DeleteQueued(indexChanged && !run_.IndexChanged)) return ImapWalkEnd::Stopped;
    if (complete_) SettleVanished();
    SaveMailHeadListAfterCheck(run_);
    return ImapWalkEnd::Next;
}

} // namespace

ImapWalkEnd WalkImapMailbox(ChkMThread& run, ImapComponents& imap, std::size_t i, ImapWalk& walk) {
    return MailboxWalk(run, imap, i, walk).Run();
}

} // namespace zora
