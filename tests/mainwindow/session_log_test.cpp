/*
 * Checks that AddLogLine keeps each line whole when many threads write at once, and that it drops
 * blank texts. Both tests empty the shared SessionLog under its lock, install a sink that receives
 * each shown text, add lines, and remove the sink before reading the log.
 */
#include "core/locks.h"
#include "mainwindow/session_log.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(SessionLog, ConcurrentLinesAreAllKeptWhole) {
    {
        LockGuard lock(SessionLogLock);
        SessionLog.Clear();
    }
    std::atomic<int> shown{0};
    SetLogTextSink([&](const std::string&) { ++shown; });
    constexpr int threads = 8, lines = 10000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                AddLogLine("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& w : workers)
        w.join();
    // The sink refers to a local counter, so it is removed before that counter goes out of scope.
    SetLogTextSink({});
    LockGuard lock(SessionLogLock);
    ASSERT_EQ(SessionLog.Count(), static_cast<std::size_t>(threads * lines));
    EXPECT_EQ(shown.load(), threads * lines);
    std::set<std::string> texts;
    for (const std::string& line : SessionLog.Lines()) {
        // Skipping ": " cuts off what precedes the text. 80000 different texts then mean that none
        // was lost, doubled or mixed.
        const auto at = line.find(": worker ");
        ASSERT_NE(at, std::string::npos) << line;
        texts.insert(line.substr(at + 2));
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(threads * lines));
}

TEST(SessionLog, BlankTextsAddNoLineAndLeaveTheShownText) {
    {
        LockGuard lock(SessionLogLock);
        SessionLog.Clear();
    }
    std::vector<std::string> shown;
    SetLogTextSink([&](const std::string& text) { shown.push_back(text); });
    // Spaces and line breaks count as blank, so two of the five texts remain.
    for (const char* text : {"Connecting...", "", " ", "\r\n", "Finished."})
        AddLogLine(text);
    SetLogTextSink({});
    EXPECT_EQ(shown, (std::vector<std::string>{"Connecting...", "Finished."}));
    LockGuard lock(SessionLogLock);
    ASSERT_EQ(SessionLog.Count(), 2u);
    EXPECT_NE(SessionLog[0].find(": Connecting..."), std::string::npos);
    EXPECT_NE(SessionLog[1].find(": Finished."), std::string::npos);
}

} // namespace
} // namespace zora
