#pragma once
// The headers-first preview of a check: before anything is downloaded the
// user sees the messages waiting on the server and marks which to download
// and which to delete. The check thread asks for it with PreviewRequest and
// waits; the main window's poll serves the request. While it waits, the check
// thread reads the server for the preview window: only the thread that owns
// a connection uses it, and the window never waits on the network.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zora {

class ChkMThread;
class TIdMessage;

// The preview window, implemented by the window and by tests. Main thread only.
class ServerPreview {
public:
    virtual ~ServerPreview() = default;
    // Shows the account's `count` server messages and replaces skipFlags with
    // one line per message, "true" for one not to download; may queue
    // message numbers in ServerDeleteList.
    virtual void LoadServerHeaders(int count, const TMailAccount& account, StringList& skipFlags) = 0;
};

// The connected server of the check, for the preview. Check thread only.
class PreviewServer {
public:
    virtual ~PreviewServer() = default;
    // The header of message `number` (from 1), its size in bytes (-1: not
    // given) and whether the server flags it deleted. False when the server
    // refused or the connection broke.
    virtual bool FetchHeader(int number, TIdMessage& header, std::int64_t& size, bool& flaggedDeleted) = 0;
    // The whole message as the server holds it.
    virtual bool FetchWhole(int number, std::string& raw) = 0;
    virtual void KeepAlive() = 0;
    virtual bool Connected() const = 0;
};

// Main thread, from the poll. When a preview is requested: runs it for
// ServerMessageCount messages of CurrentCheckAccount (without a preview
// window every message is downloaded) and clears the request. Returns
// whether one was served.
bool ServePreviewRequest(ServerPreview* preview);

// Check thread: asks for the preview of `count` server messages and waits
// until the main thread has served it, or a stop withdrew a request that no
// window serves yet. Meanwhile it runs the jobs the window hands over on
// `server` (none without one).
void WaitForServerPreview(ChkMThread& run, int count, PreviewServer* server);

// Any thread: hands a job to the check thread that waits for the preview.
// False when no check waits with a server; the job is then dropped.
using PreviewJob = std::function<void(PreviewServer&)>;
bool RunOnPreviewServer(PreviewJob job);

} // namespace zora
