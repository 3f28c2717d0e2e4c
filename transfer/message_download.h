#pragma once
// One message of a check downloaded and handed to a save thread of its own.
// The POP3 and the IMAP check share this step; each passes in how its server
// gives the message.

#include <cstdint>
#include <functional>
#include <string>

namespace zora {

class ChkMThread;

struct MessageRetrieval {
    // The message's size in bytes; -1 when the server does not say.
    std::function<std::int64_t()> Size;
    // The whole message into raw (the transfer's dot-stuffing undone); false
    // when the server refuses it. A broken connection throws.
    std::function<bool(std::string& raw)> Fetch;
};

// At most this many save threads of an account run beyond those finished.
inline constexpr int MaxRunningSaveThreads = 7;

// Check thread, for the message run.CurrentMsgNo with the server id uid:
// retrieves the message, waits while MaxRunningSaveThreads save threads run
// and starts its save thread (run.SaversStarted counts it, under
// SaveCountLock, so that others may read the running number). A
// message the server refused or that did not arrive whole starts none, so
// nothing is filed and its id stays unknown: the user is asked whether to
// delete it on the server, and CheckFailed is set.
void DownloadMessage(ChkMThread& run, const std::string& uid, bool seen, const MessageRetrieval& retrieval);

} // namespace zora
