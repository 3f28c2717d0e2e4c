#pragma once
// Process-wide state of the accounts and mail transfer.

#include "core/coalescing_signal.h"
#include "core/string_list.h"
#include "store/mail_records.h"

#include <atomic>
#include <string>

namespace zora {

// The password request of a worker to the main thread: the worker stores the
// account's name and sets the flag; the main thread shows the prompt, stores
// the typed password and clears the flag. All three are set, read and cleared
// under RequestFlagsLock; the flag is atomic so that a poll may peek at it.
extern std::atomic<bool> PasswordPromptWanted;
extern std::string PasswordRequestAccount;
extern std::string PromptedPassword;

// The mail check run (transfer/check_run.h). Written by the check thread
// unless noted; the flags are polled by the other side.
class ChkMThread;
extern ChkMThread* CheckThread;          // the running thread; main thread
extern std::atomic<bool> CheckRunning;   // from the start of a run to its end handler
extern TMailAccount CurrentCheckAccount; // the account being checked
extern std::string CheckRunStamp; // when the account's check began; empty between accounts; SaveCountLock
extern int SaveThreadsFinished;   // save threads of the account that finished; SaveCountLock
// Notified each time SaveThreadsFinished grows; waited on under SaveCountLock.
extern CoalescingSignal SaveThreadFinished;
extern StringList ServerDeleteList;   // server message numbers to delete at the account's end; SaveCountLock
extern StringList HttpMailDeleteList; // the same for an httpmail account
extern StringList ServerSkipFlags;    // by message number - 1, "true": do not download (none past its end)
extern std::atomic<bool> PreviewRequest; // RequestFlagsLock
// The main thread is inside the preview and writes its answers; RequestFlagsLock.
extern std::atomic<bool> PreviewServing;
extern int ServerMessageCount;
extern std::atomic<bool> SkipAccountDownload; // the preview's answer: leave the account as it is
extern StringList ImapFolderList;
extern StringList NewMailCounts; // pairs: folder path, count of new mails; SaveCountLock
extern std::atomic<bool> NewMailArrived;
extern std::atomic<bool> FolderTreeChanged;
extern std::atomic<bool> CheckFailed;   // a download or filing failed
extern std::atomic<bool> ConnectFailed; // a connection or login failed

// Seconds left of the automatic-check countdown; main thread.
extern int AutoCheckSeconds;

} // namespace zora
