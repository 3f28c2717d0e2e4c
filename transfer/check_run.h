#pragma once
// The mail check run: one worker thread, ChkMThread, over one account, the
// accounts marked for automatic checking, or all accounts. At most one run
// exists at a time (CheckRunning, from StartMailCheck to the end handler).
//
// The run never touches a window: it calls CheckRunWindow, main-thread
// updates queued onto the main thread. The per-protocol account checks are
// the steps in CheckSteps.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <atomic>
#include <functional>
#include <string>

namespace zora {

class TIdIOHandlerStack;

// The command that checks every account, marked for automatic checking or not.
inline constexpr const char* CheckAllCommand = "Zora-Mail-Command-Check-All";

// What the run needs of the main window. Everything runs on the main thread,
// except AddLogLine, which any thread calls.
class CheckRunWindow {
public:
    virtual ~CheckRunWindow() = default;
    // The check button shows its idle image (13).
    virtual bool CheckButtonIdle() const = 0;
    // Busy image 22 as a plain button, "Check-Mail" and "Check Mail" disabled.
    virtual void ShowCheckBusy() = 0;
    // Idle image 13 with its drop-down menu, both menu items enabled.
    virtual void ShowCheckIdle() = 0;
    // The 2000 ms stop timer; when it fires the window calls CheckStopTimerFired.
    virtual void StartStopTimer() = 0;
    virtual void StopStopTimer() = 0;
    virtual void SetCheckProgress(int position) = 0;
    // The position of a full bar; a later position beyond it raises it.
    virtual void SetCheckProgressMaximum(int /*maximum*/) {}
    // The time, ": " and the text into the session log; the text into the status bar.
    virtual void AddLogLine(const std::string& text) = 0;
    // The session log's lines into the log window; the session log emptied.
    virtual void TakeSessionLog() = 0;
    virtual void RebuildFolderTree() = 0;
    // The message list of the open folder filled again.
    virtual void RefillMessageList() = 0;
    virtual void PlayNewMailSound() = 0;
    virtual void ShowNewMailTicker() = 0;
};

// Main thread, before any run: the window the runs report to; not owned.
void SetCheckRunWindow(CheckRunWindow* window);

class ChkMThread {
public:
    std::string Command;
    bool HeadersFirst = false;
    bool TimerRun = false;
    int ServerCount = 0;
    int CurrentMsgNo = 0;
    int Downloaded = 0;
    int ToDownload = 0;
    int SaversStarted = 0;
    std::atomic<bool> WaitingForPreview{false}; // read by the main thread
    StringList AccountNames;
    bool Stopped = false;
    bool IndexChanged = false;
    TMailFile MailFile;
    bool RefreshView = false;
    // IMAP: the selected mailbox as a path below the account's incoming
    // folder ("Lists\Dev"), where its mails are filed.
    std::string MailboxPath;

    // The thread's body.
    void Execute();

private:
    void InitCheckRun();
    void CheckOneAccount();
    void CheckWithProtocol();
    void EndSummary();
};

// The per-protocol checks of CurrentCheckAccount; each does nothing until set.
struct AccountCheckSteps {
    std::function<void(ChkMThread&)> Pop3;
    std::function<void(ChkMThread&)> ImapHeadersFirst;
    std::function<void(ChkMThread&)> ImapSync;
    // Returns how many mails it stored.
    std::function<int(ChkMThread&)> HttpMail;
};
AccountCheckSteps& CheckSteps();

// Main thread. Starts a run unless one exists; see the callers' table of the
// check button, the menus and the countdowns.
void StartMailCheck(const std::string& command, bool headersFirst, bool timerRun);

// Main thread: the check button pressed. Idle: a run of the marked accounts;
// busy: a stop request, with the stop timer started.
void CheckButtonClick();

// Check thread: the stop test every check routine calls between its steps.
// True once a stop was requested; the caller then returns at once.
bool CheckCancelled(ChkMThread& run);

// Check thread: waits until every save thread of the account finished, or
// the run is stopped.
void WaitForSaveThreads(ChkMThread& run);

// Saves the index when the run changed it: the mails filed since the last
// group's save, or all of the account's when the index is saved once per
// account.
void SaveMailHeadListAfterCheck(ChkMThread& run);

// Check thread: a log line through the window.
void CheckLog(const std::string& text);

// Check thread: the progress bar's position (the protocol's work events).
void CheckProgress(int position);
void CheckProgressMaximum(int maximum);

// The connections of the running check. A connection that blocks in a server
// call registers its handler, so that the stop timer can cancel it (by
// shutdown; the check thread still closes it itself).
void RegisterCheckSocket(TIdIOHandlerStack& handler);
void UnregisterCheckSocket(TIdIOHandlerStack& handler);

// Main thread: the stop timer fired. Cancels the check's connections and
// gives the button and menus back.
void CheckStopTimerFired();

// Main thread: the end handler of the run.
void ChkMThreadTerminated(ChkMThread& run);

} // namespace zora
