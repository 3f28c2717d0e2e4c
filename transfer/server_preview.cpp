#include "transfer/server_preview.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "transfer/check_run.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace zora {

namespace {

constexpr auto kPreviewPollStep = std::chrono::milliseconds(300);

// The jobs for the waiting check thread; a plain mutex, never held while a
// job runs.
std::mutex jobMutex;
std::condition_variable jobArrived;
std::deque<PreviewJob> jobs;
PreviewServer* waitingServer = nullptr;

PreviewJob NextJob() {
    std::unique_lock<std::mutex> lock(jobMutex);
    jobArrived.wait_for(lock, kPreviewPollStep, [] { return !jobs.empty(); });
    if (jobs.empty()) return {};
    PreviewJob job = std::move(jobs.front());
    jobs.pop_front();
    return job;
}

void SetWaitingServer(PreviewServer* server) {
    const std::lock_guard<std::mutex> lock(jobMutex);
    waitingServer = server;
    jobs.clear();
}

} // namespace

bool RunOnPreviewServer(PreviewJob job) {
    {
        const std::lock_guard<std::mutex> lock(jobMutex);
        if (waitingServer == nullptr) return false;
        jobs.push_back(std::move(job));
    }
    jobArrived.notify_one();
    return true;
}

void WaitForServerPreview(ChkMThread& run, int count, PreviewServer* server) {
    SetWaitingServer(server);
    {
        const LockGuard flags(RequestFlagsLock);
        ServerMessageCount = count;
        PreviewRequest = true;
    }
    run.WaitingForPreview = true;
    for (;;) {
        if (PreviewJob job = NextJob()) {
            job(*server);
            continue;
        }
        // A stop withdraws the request, but not from under a preview that
        // is open: its answers are written until the window has closed.
        const LockGuard flags(RequestFlagsLock);
        if (!PreviewRequest) break;
        if (StopRequested && !PreviewServing) {
            PreviewRequest = false;
            break;
        }
    }
    SetWaitingServer(nullptr);
    run.WaitingForPreview = false;
}

bool ServePreviewRequest(ServerPreview* preview) {
    int count = 0;
    {
        LockGuard guard(RequestFlagsLock);
        if (!PreviewRequest) return false;
        count = ServerMessageCount;
        PreviewServing = true;
    }
    if (preview != nullptr) {
        preview->LoadServerHeaders(count, CurrentCheckAccount, ServerSkipFlags);
    } else {
        // No flags: nothing is skipped.
        ServerSkipFlags.Clear();
    }
    LockGuard guard(RequestFlagsLock);
    PreviewRequest = false;
    PreviewServing = false;
    return true;
}

} // namespace zora
