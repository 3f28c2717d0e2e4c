#include "transfer/server_preview.h"

#include "core/locks.h"
#include "transfer/transfer_globals.h"

namespace zora {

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
