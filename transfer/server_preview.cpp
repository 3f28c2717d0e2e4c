#include "transfer/server_preview.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "transfer/check_run.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <thread>

namespace zora {

namespace {
constexpr auto kPreviewPollStep = std::chrono::milliseconds(300);
} // namespace

std::atomic<TIdIMAP4*> PreviewImapClient{nullptr};

void WaitForServerPreview(ChkMThread& run, int count) {
    {
        const LockGuard flags(RequestFlagsLock);
        ServerMessageCount = count;
        PreviewRequest = true;
    }
    run.WaitingForPreview = true;
    for (;;) {
        {
            // A stop withdraws the request, but not from under a preview that
            // is open: its answers are written until the window has closed.
            const LockGuard flags(RequestFlagsLock);
            if (!PreviewRequest) break;
            if (StopRequested && !PreviewServing) {
                PreviewRequest = false;
                break;
            }
        }
        std::this_thread::sleep_for(kPreviewPollStep);
    }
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
