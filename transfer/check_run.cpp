/*
 * Runs a mail check on a worker thread, started on the main thread by StartMailCheck and wound up
 * there by ChkMThreadTerminated. Execute takes the chosen accounts one at a time through
 * CurrentCheckAccount: the step set for the protocol does the check, save threads file the mails,
 * and the account is closed once they have finished. To stop a run, the main thread sets
 * StopRequested, which the check thread notices in CheckCancelled. The save counters and the run
 * stamp are shared with the save threads under SaveCountLock.
 */
#include "transfer/check_run.h"

#include "addressbook/address_file.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/errors.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/settings_store.h"
#include "core/worker_thread.h"
#include "maillib/socket_handler.h"
#include "store/unread_list.h"
#include "transfer/account_list.h"
#include "transfer/account_passwords.h"
#include "transfer/auto_check_countdown.h"
#include "transfer/incoming_filters.h"
#include "transfer/incoming_proxy.h"
#include "transfer/index_group_save.h"
#include "transfer/save_thread.h"
#include "transfer/transfer_globals.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <set>

namespace zora {

namespace {

constexpr auto kSaveWaitStep = std::chrono::milliseconds(5);
constexpr std::size_t kAccountStartText = 514;
constexpr std::size_t kRunEndText = 624;
constexpr std::size_t kNewMailTotalText = 635;

// Set on the main thread; read by the check thread for its log lines.
std::atomic<CheckRunWindow*> checkWindow{nullptr};

// The set holds bare pointers, so a handler must be unregistered before it is destroyed.
std::mutex socketsMutex;
std::set<TIdIOHandlerStack*> checkSockets;

// Window updates of the check thread run on the main thread.
void OnMainThread(std::function<void(CheckRunWindow&)> update) {
    PostToMainThread([update = std::move(update)] {
        // The window is looked up when the update runs, not when it is queued, so updates still
        // waiting after the window was reset to null are dropped.
        if (CheckRunWindow* window = checkWindow) update(*window);
    });
}

// A list of four-line groups with a partial group is damaged beyond repair.
void RepairFourLineLists() {
    {
        LockGuard guard(UnreadLock);
        if (UnreadList.Count() % 4 != 0) UnreadList.Clear();
    }
    LockGuard guard(ReceiptListLock);
    if (ReceiptList.Count() % 4 != 0) ReceiptList.Clear();
}

void SaveUnreadAfterAccount() {
    try {
        LockGuard unread(UnreadLock);
        LockGuard data(DataFileLock);
        SaveUnreadList();
    } catch (const std::exception& e) {
        // Logged and not passed on, so that CheckOneAccount can still rethrow the account's own
        // failure.
        CheckLog(e.what());
    }
}

// A non-empty command accepts whatever account it gets, because Execute has already cut the list
// to that name or wants all of them. A timer run without a name takes only marked accounts with
// CheckInterval -1; accounts with an interval of their own are started by name from
// AutoCheckCountdownTick.
bool AccountSelected(const ChkMThread& run, const TMailAccount& account) {
    if (!run.Command.empty()) return true;
    if (run.TimerRun) return account.AutoCheck && account.CheckInterval == -1;
    return account.AutoCheck;
}

} // namespace

void SetCheckRunWindow(CheckRunWindow* window) {
    checkWindow = window;
}

AccountCheckSteps& CheckSteps() {
    static AccountCheckSteps steps;
    return steps;
}

void CheckLog(const std::string& text) {
    if (CheckRunWindow* window = checkWindow) window->AddLogLine(text);
}

void CheckProgress(int position) {
    OnMainThread([position](CheckRunWindow& w) { w.SetCheckProgress(position); });
}

void CheckProgressMaximum(int maximum) {
    OnMainThread([maximum](CheckRunWindow& w) { w.SetCheckProgressMaximum(maximum); });
}

void RegisterCheckSocket(TIdIOHandlerStack& handler) {
    std::lock_guard guard(socketsMutex);
    checkSockets.insert(&handler);
}

void UnregisterCheckSocket(TIdIOHandlerStack& handler) {
    std::lock_guard guard(socketsMutex);
    checkSockets.erase(&handler);
}

void StartMailCheck(const std::string& command, bool headersFirst, bool timerRun) {
    // No dial-up entries on this platform: nothing is dialled.
    CheckRunWindow* window = checkWindow;
    if (!window || !window->CheckButtonIdle()) return;
    window->StopStopTimer();
    StopRequested = false;
    RepairFourLineLists();
    window->ShowCheckBusy();
    if (CheckRunning) return;
    CheckRunning = true;
    CancelPasswordRequest();
    CheckIncomingProxy = ReadIncomingProxy();
    TakeCheckFilterSnapshots();
    // Both lambdas below share ownership, so the run outlives its body and is still there for the
    // end handler; CheckThread is a bare pointer that the handler sets back to null.
    auto run = std::make_shared<ChkMThread>();
    run->Command = command;
    run->HeadersFirst = headersFirst;
    run->TimerRun = timerRun;
    CheckThread = run.get();
    auto* worker = new WorkerThread([run] { run->Execute(); }, [run] { ChkMThreadTerminated(*run); });
    worker->Start();
}

void CheckButtonClick() {
    CheckRunWindow* window = checkWindow;
    if (!window) return;
    if (window->CheckButtonIdle()) {
        StartMailCheck("", false, false);
        return;
    }
    // The flag alone ends a run at its next CheckCancelled; the timer is for a run that is blocked
    // in a server call and cannot get there.
    StopRequested = true;
    window->StartStopTimer();
}

void ChkMThread::Execute() {
    RefreshView = false;
    CheckFailed = false;
    FolderTreeChanged = false;
    {
        LockGuard guard(SaveCountLock); // a late save thread of the last run may still count
        NewMailCounts.Clear();
    }
    InitCheckRun();
    if (!CheckCancelled(*this)) {
        FillAccountNames(AccountNames);
        if (!Command.empty() && Command != CheckAllCommand) {
            AccountNames.Clear();
            AccountNames.Add(Command);
        }
        for (std::size_t i = 0; i < AccountNames.Count(); ++i) {
            CheckProgress(0);
            if (CheckCancelled(*this)) break;
            GetAccountByName(AccountNames[i], CurrentCheckAccount);
            if (CurrentCheckAccount.Name == NoAccountName) continue;
            if (!AccountSelected(*this, CurrentCheckAccount)) continue;
            CheckOneAccount();
        }
    }
    // A failure rethrown by CheckOneAccount skips these lines and the summary; InitCheckRun
    // empties the two shared lists again before the next run uses them.
    ServerSkipFlags.Clear();
    ImapFolderList.Clear();
    AccountNames.Clear();
    EndSummary();
}

void ChkMThread::InitCheckRun() {
    Stopped = false;
    NewMailArrived = false;
    MailFile = TMailFile{};
    ServerDeleteList.Clear();
    ImapFolderList.Clear();
    ServerSkipFlags.Clear();
    PreviewRequest = false;
    IndexChanged = false;
    ConnectFailed = false;
}

void ChkMThread::CheckOneAccount() {
    ServerCount = -1;
    SaversStarted = 0;
    {
        // Save threads compare their stamp with it under this lock.
        LockGuard guard(SaveCountLock);
        // Stamp and counter change in one hold of the lock, so a save thread holding it cannot see
        // this account's stamp beside the last account's count.
        CheckRunStamp = FormatDayCount(NowDayCount());
        SaveThreadsFinished = 0;
    }
    CheckLog("***** " + CurrentCheckAccount.Name + " *****");
    // A failure raised by the server ends the run, but the account is closed
    // as after a normal end: its save threads finish and their unread marks
    // reach the file.
    std::exception_ptr failure;
    try {
        CheckWithProtocol();
    } catch (...) {
        failure = std::current_exception();
    }
    CheckLog("");
    {
        // A stopped account's save threads still file their mails; the run
        // ends only after them, so that the next run does not fetch a mail
        // again while it is being filed.
        SaveMThread::CallWorkersForWaitingMails();
        std::unique_lock counting(SaveCountLock);
        // With 3 started and 2 finished this keeps waiting, even after a stop, unlike
        // WaitForSaveThreads. The stamp is then emptied in the same hold of the lock that saw the
        // counts meet.
        while (SaveThreadsFinished < SaversStarted)
            SaveThreadFinished.WaitFor(counting, kSaveWaitStep);
        CheckRunStamp.clear();
    }
    SaveMThread::WaitForCountLines();
    SaveMThread::ReleaseIdleWorkers();
    SaveUnreadAfterAccount();
    if (failure) std::rethrow_exception(failure);
}

void ChkMThread::CheckWithProtocol() {
    AccountCheckSteps& steps = CheckSteps();
    switch (CurrentCheckAccount.Protocol) {
    case 0:
        if (steps.Pop3) steps.Pop3(*this);
        break;
    case 1:
        if (CurrentCheckAccount.PreviewHeaders || HeadersFirst) {
            if (steps.ImapHeadersFirst) steps.ImapHeadersFirst(*this);
        } else if (steps.ImapSync) {
            steps.ImapSync(*this);
        }
        break;
    case 2:
        if (steps.HttpMail && steps.HttpMail(*this) > 0) NewMailArrived = true;
        break;
    default:
        break;
    }
}

void ChkMThread::EndSummary() {
    if (ConnectFailed) return;
    CheckLog(LanguageTexts[kRunEndText]);
    StringList counts;
    {
        LockGuard guard(SaveCountLock);
        // Copied so that the log calls run without the lock. The list holds pairs: "Work", "3",
        // "Home", "2" gives two lines and a total of 5, and a last entry without a partner is left
        // out.
        counts = NewMailCounts;
    }
    long total = 0;
    for (std::size_t i = 0; i + 1 < counts.Count(); i += 2) {
        CheckLog(counts[i] + ": " + counts[i + 1]);
        total += std::strtol(counts[i + 1].c_str(), nullptr, 10);
    }
    CheckLog(LanguageTexts[kNewMailTotalText] + std::to_string(total));
    CheckLog("");
    CheckLog("");
}

// Every call after a stop repeats these steps; the index is saved again only if IndexChanged is
// still set or was set anew.
bool CheckCancelled(ChkMThread& run) {
    if (!StopRequested) return false;
    OnMainThread([](CheckRunWindow& w) {
        w.StopStopTimer();
        w.ShowCheckIdle();
    });
    CancelPasswordRequest();
    run.Stopped = true;
    SaveMailHeadListAfterCheck(run);
    return true;
}

void WaitForSaveThreads(ChkMThread& run) {
    SaveMThread::CallWorkersForWaitingMails();
    for (;;) {
        {
            // Woken by every save thread that ends; a stop is looked for meanwhile.
            std::unique_lock counting(SaveCountLock);
            if (SaveThreadFinished.WaitFor(counting, kSaveWaitStep,
                                           [&run] { return SaveThreadsFinished == run.SaversStarted; })) {
                // SaveCountLock is released first, so that save threads can take it while this
                // waits for the count lines.
                counting.unlock();
                SaveMThread::WaitForCountLines();
                return;
            }
        }
        // After a stop this returns with save threads possibly still at work; CheckOneAccount
        // waits for them before it closes the account.
        if (CheckCancelled(run)) return;
    }
}

void SaveMailHeadListAfterCheck(ChkMThread& run) {
    if (!run.IndexChanged) return;
    try {
        // The safe save replaces the old index atomically, never deleting it first.
        SaveIndexGroup();
        // Cleared only after a successful save, so a failed one is tried again by the next call,
        // at the latest in ChkMThreadTerminated.
        run.IndexChanged = false;
    } catch (const std::exception& e) {
        CheckLog(e.what());
    }
}

void CheckStopTimerFired() {
    {
        // The lock is held across the Cancel calls, so no handler can be unregistered, and then
        // destroyed, while it is being used.
        std::lock_guard guard(socketsMutex);
        for (TIdIOHandlerStack* connection : checkSockets)
            connection->Cancel();
    }
    // A worker waiting for a password would otherwise wait for the prompt.
    CancelPasswordRequest();
    CheckRunWindow* window = checkWindow;
    if (!window) return;
    window->StopStopTimer();
    window->ShowCheckIdle();
}

void ChkMThreadTerminated(ChkMThread& run) {
    const auto settings = CurrentSettings();
    // The shared countdown starts afresh at the end of every run, including one started by hand or
    // for a single account.
    ResetAutoCheckSeconds();
    {
        LockGuard guard(SaveCountLock);
        CheckRunStamp.clear();
    }
    if (CheckFailed) CheckLog("Failure by downloading messages, please check the log!!");
    CheckRunWindow* window = checkWindow;
    if (window) {
        window->TakeSessionLog();
        window->StopStopTimer();
    }
    SaveMailHeadListAfterCheck(run);
    CheckRunning = false;
    CheckThread = nullptr;
    if (!window) return;
    window->SetCheckProgress(0);
    window->ShowCheckIdle();
    CancelPasswordRequest();
    // A stopped run in a closing program leaves out the window refresh, the notices and the
    // address save below.
    if (StopRequested && ProgramClosing) return;
    if (run.RefreshView) {
        window->RebuildFolderTree();
        window->RefillMessageList();
    } else if (FolderTreeChanged) {
        window->RebuildFolderTree();
    }
    if (NewMailArrived) {
        if (settings->SoundLoaded && settings->NotifyPlaySound) window->PlayNewMailSound();
        if (settings->NotifyShowIcon) window->ShowNewMailTicker();
    }
    try {
        SaveAddressList();
    } catch (const std::exception& e) {
        CheckLog(e.what());
    }
    LockGuard guard(SaveCountLock);
    NewMailCounts.Clear();
}

} // namespace zora
