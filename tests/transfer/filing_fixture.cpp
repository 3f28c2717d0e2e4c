/*
 * Builds the surroundings of a check run for the filing tests and drives save threads through
 * them. SetUp resets the shared globals, opens the store and installs the log window;
 * NewSaveThread fills a thread from that state, and RunSaveThreads starts the threads while the
 * test's own thread does the main thread's queued work. TearDown waits for the workers before it
 * takes the window and the globals away.
 */
#include "tests/transfer/filing_fixture.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "tests/transfer/retrieved_mail.h"
#include "transfer/receipt_file.h"
#include "transfer/save_thread.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zora::test {

namespace {

constexpr int kRunningSavers = 7;

// These lists and flags are globals that outlive a test, so they are reset both before and after
// each one.
void ResetCheckState() {
    for (StringList* list :
         {&ReceiptList, &AddressList, &TickerItems, &BlackListSnapshot, &NewMailCounts, &ServerDeleteList})
        *list = StringList();
    CheckRunStamp.clear();
    SaveThreadsFinished = 0;
    CheckFailed = false;
    NewMailArrived = false;
    FolderTreeChanged = false;
    StopRequested = false;
    ProgramClosing = false;
}

} // namespace

void LogWindow::AddLogLine(const std::string& text) {
    std::lock_guard guard(mutex_);
    log_.push_back(text);
}

std::vector<std::string> LogWindow::Log() {
    std::lock_guard guard(mutex_);
    return log_;
}

bool LogWindow::Logged(const std::string& line) {
    // Works on the copy from Log, which takes the mutex itself; holding it here as well would lock
    // it twice.
    const auto log = Log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

void FilingTest::SetUp() {
    StoreTest::SetUp();
    ApplyPostedFolderCaptionChanges(); // changes left by earlier tests reach no node
    SetMainThread();
    ResetCheckState();
    // Must follow the reset, which empties ReceiptList.
    LoadReceiptList(); // as the login does
    // Set after the reset, which clears it, and before any save thread is made, since
    // NewSaveThread copies it.
    CheckRunStamp = "46012.5";
    LoadMailHeadList();
    OpenMailFileStream();
    ChangeSettings([](Settings& s) { s.CurrentFolder = "Inbox\\"; });
    account_ = HomeAccount();
    account_.IncomingFolder = "Inbox\\";
    account_.SpamFolder = "Spam\\";
    account_.LeaveOnServer = true;
    SetCheckRunWindow(&window_);
}

void FilingTest::TearDown() {
    // Tasks that the workers queue for the main thread are run while waiting. The window is only
    // taken away afterwards, as a running worker may still log to it.
    WaitForWorkers([] { RunMainThreadTasks(); });
    SetCheckRunWindow(nullptr);
    ResetCheckState();
    StoreTest::TearDown();
}

SaveMThread* FilingTest::NewSaveThread(const std::string& raw, const std::string& uid, int msgNo) {
    auto* thread = new SaveMThread;
    thread->Raw = raw;
    thread->Uid = uid;
    thread->MsgNo = msgNo;
    thread->AccountCopy = account_;
    thread->RunStamp = CheckRunStamp;
    return thread;
}

void FilingTest::RunSaveThreads(const std::vector<SaveMThread*>& threads) {
    int started = 0;
    for (SaveMThread* thread : threads) {
        // Counted from 1, so three threads are numbered 1 to 3 of 3.
        thread->DownloadIndex = started + 1;
        thread->DownloadTotal = static_cast<int>(threads.size());
        for (;;) {
            {
                // With seven started and none finished, 7 - 0 is not below 7 and the eighth waits;
                // after one has finished, 7 - 1 = 6 lets it start. The lock is given up before the
                // sleep, so that a saver can report its end.
                LockGuard counting(SaveCountLock);
                if (started - SaveThreadsFinished < kRunningSavers) break;
            }
            RunMainThreadTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread->Start();
        ++started;
    }
    WaitForWorkers([] { RunMainThreadTasks(); });
}

TMailFile FilingTest::FileOne(const std::string& raw, const std::string& uid) {
    RunSaveThreads({NewSaveThread(raw, uid)});
    // The record is found by its uid, so a test that files several mails must give each its own.
    for (const TMailFile& record : IndexRecords())
        if (record.ServerUid == uid) return record;
    return {};
}

void FilingTest::AddQuietFolder(const std::string& path) {
    // The folder's settings must exist before they are loaded; then one field is changed and the
    // rest written back as loaded.
    AddFolderSettings(path);
    TFolder folder;
    LoadFolderSettings(path, folder);
    folder.NoNewMailMessage = true;
    SaveFolderSettings(folder);
}

std::string Mail(const std::string& headers, const std::string& body) {
    // The added line break forms the empty line before the body, so headers must itself end in
    // one: "Subject: s\n" is right.
    return Retrieved(headers + "\n" + body);
}

} // namespace zora::test
