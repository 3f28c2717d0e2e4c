/*
 * Defines the variables shared by the check, its save threads and the main thread, with the values
 * that hold before the first run: no thread, flags off, counts at zero. The header names the lock
 * that guards each group.
 */
#include "transfer/transfer_globals.h"

namespace zora {

std::atomic<bool> PasswordPromptWanted{false};
std::string PasswordRequestAccount;
std::string PromptedPassword;

ChkMThread* CheckThread = nullptr;
std::atomic<bool> CheckRunning{false};
TMailAccount CurrentCheckAccount;
std::string CheckRunStamp;
int SaveThreadsFinished = 0;
CoalescingSignal SaveThreadFinished;
StringList ServerDeleteList;
StringList HttpMailDeleteList;
StringList ServerSkipFlags;
std::atomic<bool> PreviewRequest{false};
std::atomic<bool> PreviewServing{false};
int ServerMessageCount = 0;
std::atomic<bool> SkipAccountDownload{false};
StringList ImapFolderList;
StringList NewMailCounts;
std::atomic<bool> NewMailArrived{false};
std::atomic<bool> FolderTreeChanged{false};
std::atomic<bool> CheckFailed{false};
std::atomic<bool> ConnectFailed{false};
// The first countdown starts at three minutes.
int AutoCheckSeconds = 180;

} // namespace zora
