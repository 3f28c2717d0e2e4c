#include "transfer/message_download.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "transfer/check_questions.h"
#include "transfer/check_run.h"
#include "transfer/save_thread.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>

namespace zora {

namespace {

constexpr auto kThrottleStep = std::chrono::milliseconds(100);
// The bar's room beyond the message's bytes.
constexpr std::int64_t kProgressReserve = 20;

bool AllSaveThreadsRunning(const ChkMThread& run) {
    return run.SaversStarted - SaveThreadsFinished >= MaxRunningSaveThreads;
}

// Holding SaveCountLock. Woken as soon as a save thread counts itself:
// waiting out whole steps would leave the check idle while the last savers
// have long finished.
void WaitForSpareSaveThread(const ChkMThread& run, std::unique_lock<NamedLock>& counting) {
    if (!AllSaveThreadsRunning(run)) return;
    counting.unlock();
    // The check waits anyway: now every waiting mail may cost it a wake.
    SaveMThread::CallWorkersForWaitingMails();
    counting.lock();
    while (AllSaveThreadsRunning(run))
        SaveThreadFinished.WaitFor(counting, kThrottleStep);
}

int ProgressMaximum(std::int64_t size) {
    const std::int64_t maximum = std::max<std::int64_t>(size, 0) + kProgressReserve;
    return static_cast<int>(std::min<std::int64_t>(maximum, std::numeric_limits<int>::max()));
}

// The message retrieved into a new save thread that holds what it needs of
// the run; none when a stop cut it short. Throws when the retrieval fails.
std::unique_ptr<SaveMThread> Retrieve(ChkMThread& run, const std::string& uid, bool seen,
                                      const MessageRetrieval& retrieval) {
    auto saver = std::make_unique<SaveMThread>();
    CheckProgressMaximum(ProgressMaximum(retrieval.Size()));
    if (!retrieval.Fetch(saver->Raw))
        throw std::runtime_error("The server refused to send message " + std::to_string(run.CurrentMsgNo) +
                                 ".");
    if (StopRequested) return nullptr;
    saver->CheckMode = run.HeadersFirst;
    saver->MsgNo = run.CurrentMsgNo;
    saver->DownloadIndex = run.Downloaded;
    saver->DownloadTotal = run.ToDownload;
    saver->RunStamp = CheckRunStamp;
    saver->Uid = uid;
    saver->SeenOnServer = seen;
    saver->MailboxPath = run.MailboxPath;
    saver->AccountCopy = CurrentCheckAccount;
    run.IndexChanged = true;
    return saver;
}

void ReportDownloadFailure(ChkMThread& run, const std::exception& e) {
    if (StopRequested) return; // the stop cut it short
    CheckLog(CurrentCheckAccount.Name + ": " + e.what());
    CheckFailed = true;
    AskDownloadQuestion(DownloadErrorQuestion, run.CurrentMsgNo, "", e.what());
}

} // namespace

void DownloadMessage(ChkMThread& run, const std::string& uid, bool seen, const MessageRetrieval& retrieval) {
    std::unique_ptr<SaveMThread> saver;
    try {
        saver = Retrieve(run, uid, seen, retrieval);
    } catch (const std::exception& e) {
        ReportDownloadFailure(run, e);
        return;
    }
    if (!saver) return;
    bool stop = false;
    {
        // Retrieved while the save threads file the messages before it: only
        // its own save thread waits for a spare one. The wait and the count
        // take the lock once, which the save threads take with every mail.
        std::unique_lock counting(SaveCountLock);
        WaitForSpareSaveThread(run, counting);
        // Counted only when started: the account's end waits for every one counted.
        stop = StopRequested;
        if (!stop) ++run.SaversStarted;
    }
    if (stop) {
        CheckCancelled(run);
        return;
    }
    try {
        saver.release()->Start();
    } catch (const std::exception& e) {
        ReportDownloadFailure(run, e);
    }
}

} // namespace zora
