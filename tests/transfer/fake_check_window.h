/*
 * Stands in for the main window during a check run and keeps the button state, the log and a count
 * of each request for a test to inspect. Calls that belong to the main thread pass through OnMain,
 * which notes a wrong thread in a flag; the log alone may be written from other threads and has a
 * mutex.
 */
#pragma once
// The main window as a check run sees it, for the check tests: the button
// state, and what the run asked of it.

#include "core/main_thread_queue.h"
#include "transfer/check_run.h"

#include <mutex>
#include <string>
#include <vector>

namespace zora::test {

class FakeWindow : public CheckRunWindow {
public:
    bool CheckButtonIdle() const override { return idle; }
    // The comma runs the thread check before the state changes.
    void ShowCheckBusy() override { OnMain(), idle = false; }
    void ShowCheckIdle() override { OnMain(), idle = true, ++idleShown; }
    void StartStopTimer() override { OnMain(), stopTimerOn = true; }
    void StopStopTimer() override { OnMain(), stopTimerOn = false; }
    void SetCheckProgress(int) override { OnMain(); }
    void SetCheckProgressMaximum(int maximum) override { OnMain(), progressMaximums.push_back(maximum); }
    void AddLogLine(const std::string& text) override {
        std::lock_guard guard(logMutex);
        log.push_back(text);
    }
    void TakeSessionLog() override { OnMain(), ++logTaken; }
    void RebuildFolderTree() override { OnMain(), ++treeRebuilt; }
    void RefillMessageList() override { OnMain(), ++listRefilled; }
    void PlayNewMailSound() override { OnMain(), ++soundPlayed; }
    void ShowNewMailTicker() override { OnMain(), ++tickerShown; }

    // Returns a copy made under the lock, so a test can walk it while workers still add lines.
    std::vector<std::string> Log() {
        std::lock_guard guard(logMutex);
        return log;
    }

    bool idle = true;
    bool stopTimerOn = false;
    int idleShown = 0, logTaken = 0, treeRebuilt = 0, listRefilled = 0, soundPlayed = 0, tickerShown = 0;
    // Once set it stays set, so a test can check it once at the end of a run.
    bool offMainThread = false;
    std::vector<int> progressMaximums; // in the order set

private:
    void OnMain() {
        if (!IsMainThread()) offMainThread = true;
    }
    std::mutex logMutex;
    std::vector<std::string> log;
};

} // namespace zora::test
