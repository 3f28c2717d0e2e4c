#pragma once
// The headers-first preview of a check: before anything is downloaded the
// user sees the messages waiting on the server and marks which to download
// and which to delete. The check thread asks for it with PreviewRequest and
// waits; the main window's poll serves the request.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <atomic>

namespace zora {

class ChkMThread;
class TIdIMAP4;

// The preview window, implemented by the window and by tests. Main thread only.
class ServerPreview {
public:
    virtual ~ServerPreview() = default;
    // Shows the account's `count` server messages and replaces skipFlags with
    // one line per message, "true" for one not to download; may queue
    // message numbers in ServerDeleteList.
    virtual void LoadServerHeaders(int count, const TMailAccount& account, StringList& skipFlags) = 0;
};

// Main thread, from the poll. When a preview is requested: runs it for
// ServerMessageCount messages of CurrentCheckAccount (without a preview
// window every message is downloaded) and clears the request. Returns
// whether one was served.
bool ServePreviewRequest(ServerPreview* preview);

// Check thread: asks for the preview of `count` server messages and waits
// until the main thread has served it, or a stop withdrew a request that no
// window serves yet.
void WaitForServerPreview(ChkMThread& run, int count);

// While an IMAP check waits for the preview: its client, connected with the
// mailbox to preview selected, for the window to read the headers with.
// Null otherwise.
extern std::atomic<TIdIMAP4*> PreviewImapClient;

} // namespace zora
