#include "transfer/httpmail_check.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "store/server_deletions.h"
#include "transfer/account_passwords.h"
#include "transfer/check_questions.h"
#include "transfer/check_run.h"
#include "transfer/httpmail_client.h"
#include "transfer/index_group_save.h"
#include "transfer/leading_dots.h"
#include "transfer/message_filing.h"
#include "transfer/pending_replies.h"
#include "transfer/synchronous_filing.h"
#include "transfer/transfer_globals.h"

#include <sstream>

namespace zora {

namespace {

constexpr std::size_t kAccountStartText = 514;
constexpr std::size_t kAccountDoneText = 610;
constexpr std::size_t kConnectedText = 643;

// The stop was asked for: the check ends where it is.
class CheckStopped {};

void StopTest(ChkMThread& run) {
    if (CheckCancelled(run)) throw CheckStopped();
}

void Queue(int idx) {
    HttpMailDeleteList.Add(std::to_string(idx));
}

HttpMailState StateFor(const TMailAccount& account) {
    HttpMailState state;
    state.RootUrl = account.IncomingHost;
    state.UserName = account.Login;
    state.Password = account.SavePassword ? account.Password : GetAccountPassword(account.Name);
    state.Cancelled = [] { return StopRequested.load(); };
    state.Log = CheckLog;
    return state;
}

bool IsSpecialFolder(const HttpMailState& state, const std::string& href) {
    return href == state.SentItemsUrl || href == state.DeletedItemsUrl || href == state.SendUrl;
}

// The message idx of the folder's list, fetched unless its address is known;
// true when it was filed into a folder that announces new mail.
bool CheckMessage(ChkMThread& run, HttpMailState& state, const TFolderInfo& folder, int idx) {
    const TMailAccount& account = CurrentCheckAccount;
    const TMailInfo& mail = state.MailList[static_cast<std::size_t>(idx)];
    run.ToDownload = static_cast<int>(state.MailList.size());
    run.CurrentMsgNo = idx;
    DownloadQuestionMsgNo = idx;
    // Known by its address: not fetched again, only queued as it says. One
    // that only damaged lines of the index name may not be stored: it stays.
    if (!CollectServerDeletions2(mail.Href, account, idx, HttpMailDeleteList, account.ServerDays)) {
        if (!account.LeaveOnServer && !HiddenByIndexDamage(mail.Href, account.Name)) Queue(idx);
        return false;
    }
    std::string raw = HttpMailGetMessage(state, mail.Href);
    // The reader takes a line "." as the end and drops a "." from "..": it
    // gets each line as it came.
    StuffLeadingDots(raw);
    TIdMessage message;
    message.SetAttachmentTempDirectory(UserFolder + "temp");
    bool announced = false;
    try {
        std::istringstream in(raw);
        message.LoadFromStream(in);
        const DownloadedTexts texts = ReadDownloadedTexts(message);
        // Mail filed before its address was kept is known by its sender,
        // Message-ID and date; an undated one is dated now, as its record is.
        const double date = message.Date != 0 ? message.Date : NowDayCount();
        const bool isNew = IsUnknownMail2(texts.MessageId, texts.SenderText, account.Name, date, account, idx,
                                          HttpMailDeleteList, account.ServerDays);
        bool inIndex = !isNew;
        if (isNew) {
            ++run.Downloaded;
            announced = HttpMailStoreMessage(run, raw, message, texts, folder.DisplayName, account, mail.Href,
                                             inIndex);
        }
        // Only mail that is in the index may go from the server; a mail whose
        // filing failed was asked about, and the answer decides.
        if (!account.LeaveOnServer && inIndex) Queue(idx);
    } catch (...) {
        AskDownloadQuestion(HttpMailFailQuestion, idx, message.Subject, FilingFailureText());
    }
    return announced;
}

// The names of the queued messages, in list order.
std::vector<std::string> QueuedNames(const HttpMailState& state) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < state.MailList.size(); ++i) {
        if (HttpMailDeleteList.IndexOf(std::to_string(i)) < 0) continue;
        const std::string& href = state.MailList[i].Href;
        names.push_back(href.substr(href.rfind('/') + 1));
    }
    return names;
}

int CheckFolder(ChkMThread& run, HttpMailState& state, const TFolderInfo& folder) {
    const TMailAccount& account = CurrentCheckAccount;
    StopTest(run);
    state.MailList.clear();
    if (!IsSpecialFolder(state, folder.Href)) HttpMailParseMessageList(state, folder.Href);
    HttpMailDeleteList.Clear();
    run.Downloaded = 0;
    if (state.MailList.empty()) return 0;
    int filed = 0;
    // The last listed message first.
    for (int idx = static_cast<int>(state.MailList.size()) - 1; idx >= 0; --idx) {
        StopTest(run);
        if (CheckMessage(run, state, folder, idx)) ++filed;
    }
    CheckLog(LanguageTexts[kAccountDoneText] + account.Name);
    const bool indexChanged = run.IndexChanged;
    SaveMailHeadListAfterCheck(run);
    if (account.LeaveOnServer && !account.DeleteFromServer) return filed;
    const std::vector<std::string> names = QueuedNames(state);
    if (names.empty()) return filed;
    if (!IndexOnDiskForDeletions(indexChanged && !run.IndexChanged)) {
        CheckLog(account.Name + ": the index could not be saved, so no mail is moved on the server.");
        CheckFailed = true;
        return filed;
    }
    HttpMailMoveMessages(state, names, folder.Href, state.DeletedItemsUrl);
    return filed;
}

} // namespace

bool HttpMailStoreMessage(ChkMThread& run, std::string& raw, TIdMessage& message,
                          const DownloadedTexts& texts, const std::string& folderName,
                          const TMailAccount& account, const std::string& href, bool& indexed) {
    indexed = false;
    run.MailFile = TMailFile{};
    run.MailFile.ServerUid = href;
    if (StopRequested) return false;
    return StoreDownloadedMessage(run, message, raw, texts, account, true, run.MailFile, folderName, false,
                                  &indexed);
}

int HttpMailCheckAccount(ChkMThread& run) {
    const TMailAccount& account = CurrentCheckAccount;
    CheckLog(LanguageTexts[kAccountStartText]);
    HttpMailFailQuestion = false;
    HttpMailStoreFailQuestion = false;
    HttpMailDeleteList.Clear();
    int filed = 0;
    try {
        HttpMailState state = StateFor(account);
        if (HttpMailGetRoot(state)) {
            CheckLog(LanguageTexts[kConnectedText] + ":");
            StopTest(run);
            HttpMailParseRoot(state);
            StopTest(run);
            HttpMailParseFolders(state);
            for (const TFolderInfo& folder : state.FolderList)
                filed += CheckFolder(run, state, folder);
        }
        HttpMailDeleteList.Clear();
        SendPendingReplies(CheckLog);
        CheckLog(LanguageTexts[kAccountDoneText] + account.Name);
    } catch (const CheckStopped&) {
        HttpMailDeleteList.Clear();
    } catch (const std::exception& e) {
        HttpMailDeleteList.Clear();
        // A stop cancels the request under way.
        if (StopRequested) {
            CheckCancelled(run);
            return filed;
        }
        CheckLog("Couldn't check " + account.Name);
        CheckLog(account.Name + ": " + e.what());
        CheckFailed = true;
        SaveMailHeadListAfterCheck(run);
    } catch (...) {
        HttpMailDeleteList.Clear();
        CheckLog("Couldn't check " + account.Name);
        CheckFailed = true;
        SaveMailHeadListAfterCheck(run);
    }
    return filed;
}

} // namespace zora
