#pragma once
// A profile of its own for the filing tests, with the check run's counters
// and lists reset, the log captured and save threads run as the check runs
// them.

#include "tests/store/store_fixture.h"
#include "transfer/check_run.h"

#include <mutex>
#include <string>
#include <vector>

namespace zora {
class SaveMThread;
}

namespace zora::test {

// The check's window as the filing sees it: only the log is kept.
class LogWindow : public CheckRunWindow {
public:
    bool CheckButtonIdle() const override { return true; }
    void ShowCheckBusy() override {}
    void ShowCheckIdle() override {}
    void StartStopTimer() override {}
    void StopStopTimer() override {}
    void SetCheckProgress(int) override {}
    void SetCheckProgressMaximum(int) override {}
    void AddLogLine(const std::string& text) override;
    void TakeSessionLog() override {}
    void RebuildFolderTree() override {}
    void RefillMessageList() override {}
    void PlayNewMailSound() override {}
    void ShowNewMailTicker() override {}

    std::vector<std::string> Log();
    bool Logged(const std::string& line);

private:
    std::mutex mutex_;
    std::vector<std::string> log_;
};

class FilingTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A save thread for the raw mail (as retrieved) of the account, stamped
    // for the account being checked.
    SaveMThread* NewSaveThread(const std::string& raw, const std::string& uid, int msgNo = 1);
    // Starts the save threads, never more than seven beyond those finished,
    // as the download step does, and waits until every one has ended.
    void RunSaveThreads(const std::vector<SaveMThread*>& threads);
    // One mail through one save thread; the record it was indexed under
    // (empty when none was added).
    TMailFile FileOne(const std::string& raw, const std::string& uid = "uid1");
    // A local folder whose settings tell of no new mail.
    static void AddQuietFolder(const std::string& path);

    TMailAccount account_; // "Home", incoming folder "Inbox\", spam folder "Spam\"
    LogWindow window_;
};

// Mail with the given header lines and body, lines ended by CR LF.
std::string Mail(const std::string& headers, const std::string& body = "body\n");

} // namespace zora::test
