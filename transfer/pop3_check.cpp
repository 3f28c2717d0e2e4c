#include "transfer/pop3_check.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/number_text.h"
#include "maillib/captured_lines.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "transfer/check_run.h"
#include "transfer/index_group_save.h"
#include "transfer/message_download.h"
#include "transfer/pop3_connect.h"
#include "transfer/pop3_setup.h"
#include "transfer/preview_servers.h"
#include "transfer/server_preview.h"
#include "transfer/server_uid_marks.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace zora {

namespace {

constexpr std::size_t kAccountStartText = 514;
constexpr std::size_t kAccountDoneText = 610;
constexpr std::size_t kConnectedText = 643;

struct UidlEntry {
    int Number = 0;
    std::string Uid;
};

// "n uid" as the server sent it; none for a line without a number or an id,
// which can neither be downloaded nor safely be deleted.
std::optional<UidlEntry> SplitUidlLine(std::string_view line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::optional<int> number = ParseInt(line.substr(0, blank));
    const std::string_view uid = line.substr(blank + 1);
    if (!number || *number < 1 || uid.empty()) return std::nullopt;
    return UidlEntry{*number, std::string(uid)};
}

// The stop test; a stopped account signs off.
bool Stopped(ChkMThread& run, Pop3Components& pop3) {
    if (!CheckCancelled(run)) return false;
    pop3.Client.Disconnect();
    return true;
}

bool SkipFlagSet(int number) {
    const std::size_t at = static_cast<std::size_t>(number) - 1;
    return at < ServerSkipFlags.Count() && ServerSkipFlags[at] == "true";
}

void AddOnce(StringList& list, int number) {
    const std::string text = std::to_string(number);
    if (list.IndexOf(text) < 0) list.Add(text);
}

// The bytes of a retrieval count as the client's reading work, which moves
// the progress bar.
class ReadingWork {
public:
    explicit ReadingWork(TIdPOP3& client) : client_(client) { client_.BeginWork(wmRead); }
    ReadingWork(const ReadingWork&) = delete;
    ReadingWork& operator=(const ReadingWork&) = delete;
    ~ReadingWork() { client_.EndWork(wmRead); }

private:
    TIdPOP3& client_;
};

// The size from the mailbox's listing; without one, the message's own LIST.
MessageRetrieval Pop3Retrieval(TIdPOP3& client, int number, std::optional<std::int64_t> listedSize) {
    return {
        [&client, number, listedSize] { return listedSize ? *listedSize : client.RetrieveMsgSize(number); },
        [&client, number](std::string& raw) {
            const ReadingWork work(client);
            return client.RetrieveRaw(number, raw);
        }};
}

// A retrieval that broke the connection closed it. Only what is buffered is
// looked at: replies sent ahead may still be waiting in the connection.
bool ConnectionOpen(const TIdPOP3& client) {
    return client.IOHandler() != nullptr && client.IOHandler()->Opened();
}

// Each queued number once, in list order; false when a stop ended it.
bool DeleteQueuedMessages(ChkMThread& run, Pop3Components& pop3) {
    std::unordered_set<std::string_view> sent;
    for (const std::string& line : ServerDeleteList) {
        if (Stopped(run, pop3)) return false;
        if (!sent.insert(line).second) continue;
        if (const std::optional<int> number = ParseInt(line)) pop3.Client.Delete(*number);
    }
    return true;
}

void CheckAccount(ChkMThread& run, Pop3Components& pop3) {
    const TMailAccount& account = CurrentCheckAccount;
    TIdPOP3& client = pop3.Client;
    CheckLog(LanguageTexts[kAccountStartText]);
    const bool connected = ConnectPop3(run, pop3);
    ResetServerFlags(account.Name);
    if (!connected) return;
    CheckLog(LanguageTexts[kConnectedText] + ":");
    if (Stopped(run, pop3)) return;

    CheckProgress(0);
    ServerSkipFlags.Clear();
    SkipAccountDownload = false;
    // The listing comes first: what the preview shows and every list kept
    // here are sized from what the server lists, never from the count STAT
    // claims, which may be anything.
    CapturedLines uidl;
    if (!client.UIDL(uidl)) throw EIdPOP3Exception("The server refused to list the messages' ids (UIDL).");
    const bool preview = account.PreviewHeaders || run.HeadersFirst;
    if (preview) {
        Pop3PreviewServer server(client);
        WaitForServerPreview(run, static_cast<int>(std::min<std::size_t>(uidl.Count(), INT_MAX)), &server);
    }
    if (Stopped(run, pop3)) return;
    if (SkipAccountDownload) return;

    run.IndexChanged = false;
    run.Downloaded = 0;
    const bool deleteKnown = !account.LeaveOnServer && !preview;
    // The new messages' numbers, and a mark on each listing line for them.
    std::vector<int> downloads;
    std::vector<bool> marked;
    marked.reserve(uidl.Count());
    // Ids are forgotten only after a scan of every message on the server.
    bool scannedWhole = uidl.Count() == static_cast<std::size_t>(std::max(run.ServerCount, 0));
    for (const std::string_view line : uidl) {
        if (Stopped(run, pop3)) return;
        marked.push_back(false);
        const std::optional<UidlEntry> entry = SplitUidlLine(line);
        if (!entry) {
            scannedWhole = false;
            continue;
        }
        run.CurrentMsgNo = entry->Number;
        const bool isNew =
            CollectServerDeletions2(entry->Uid, account, entry->Number, ServerDeleteList, account.ServerDays);
        if (isNew && !SkipFlagSet(entry->Number)) {
            marked.back() = true;
            downloads.push_back(entry->Number);
            continue;
        }
        if (deleteKnown && !HiddenByIndexDamage(entry->Uid, account.Name))
            AddOnce(ServerDeleteList, entry->Number);
    }

    run.ToDownload = static_cast<int>(downloads.size());
    bool allDone = downloads.empty();
    bool connectionLost = false;
    // One listing gives every size; with it the retrievals can go out ahead.
    std::vector<std::int64_t> sizes;
    const bool listed = !downloads.empty() && client.RetrieveMsgSizes(downloads, sizes);
    if (listed) client.PlanRetrievals(downloads);
    std::size_t lineNo = 0;
    std::size_t j = 0;
    for (const std::string_view line : uidl) {
        if (Stopped(run, pop3)) return;
        if (!marked[lineNo++]) continue;
        const UidlEntry entry = *SplitUidlLine(line);
        run.CurrentMsgNo = entry.Number;
        ++run.Downloaded;
        DownloadMessage(run, entry.Uid, false,
                        Pop3Retrieval(client, entry.Number,
                                      listed ? std::optional<std::int64_t>(sizes[j]) : std::nullopt));
        run.IndexChanged = true;
        allDone = ++j == downloads.size();
        // A retrieval that broke the connection leaves nothing to fetch or delete.
        if (!ConnectionOpen(client)) {
            connectionLost = true;
            break;
        }
        if (allDone) break;
    }

    WaitForSaveThreads(run);
    if (Stopped(run, pop3)) return;
    const bool indexChanged = run.IndexChanged;
    SaveMailHeadListAfterCheck(run);
    if (connectionLost) return;
    if (!ServerDeleteList.Empty()) {
        if (IndexOnDiskForDeletions(indexChanged && !run.IndexChanged)) {
            if (!DeleteQueuedMessages(run, pop3)) return;
        } else {
            CheckLog(account.Name + ": the index could not be saved, so no mail is deleted on the server.");
            CheckFailed = true;
        }
    }
    if (Stopped(run, pop3)) return;
    CheckLog(LanguageTexts[kAccountDoneText] + account.Name);
    client.Disconnect();
    if (allDone && scannedWhole) ForgetVanishedUids(account.Name);
}

} // namespace

void CheckPop3Account(ChkMThread& run) {
    Pop3Components pop3;
    try {
        CheckAccount(run, pop3);
    } catch (const std::exception& e) {
        CheckLog(CurrentCheckAccount.Name + ": " + e.what());
        CheckFailed = true;
        throw;
    }
}

} // namespace zora
