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

// Woken as soon as a save thread counts itself: waiting out whole steps
// would leave the check idle while the last savers have long finished.
void WaitForSpareSaveThread(const ChkMThread& run) {
    std::unique_lock counting(SaveCountLock);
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

} // namespace

void DownloadMessage(ChkMThread& run, const std::string& uid, bool seen, const MessageRetrieval& retrieval) {
    WaitForSpareSaveThread(run);
    if (CheckCancelled(run)) return;
    try {
        auto saver = std::make_unique<SaveMThread>();
        CheckProgressMaximum(ProgressMaximum(retrieval.Size()));
        if (!retrieval.Fetch(saver->Raw))
            throw std::runtime_error("The server refused to send message " +
                                     std::to_string(run.CurrentMsgNo) + ".");
        if (StopRequested) return;
        saver->CheckMode = run.HeadersFirst;
        saver->MsgNo = run.CurrentMsgNo;
        saver->DownloadIndex = run.Downloaded;
        saver->DownloadTotal = run.ToDownload;
        saver->RunStamp = CheckRunStamp;
        saver->Uid = uid;
        saver->SeenOnServer = seen;
        saver->AccountCopy = CurrentCheckAccount;
        run.IndexChanged = true;
        if (StopRequested) return;
        saver.release()->Start();
        const LockGuard counting(SaveCountLock);
        ++run.SaversStarted;
    } catch (const std::exception& e) {
        if (StopRequested) return; // the stop cut it short
        CheckLog(CurrentCheckAccount.Name + ": " + e.what());
        CheckFailed = true;
        AskDownloadQuestion(DownloadErrorQuestion, run.CurrentMsgNo, "", e.what());
    }
}

} // namespace zora
