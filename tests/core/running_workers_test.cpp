/*
 * Checks that WaitForWorkers returns only once no WorkerToken is alive, calling the given function
 * while it waits and not at all when nothing runs.
 */
#include "core/running_workers.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(RunningWorkers, TheWaitEndsOnlyAfterTheLastWorkerAndPumpsMeanwhile) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> pumps{0};
    std::thread worker([&] {
        WorkerToken token;
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    // Without this spin the count could be read before the token exists, and the wait could end at
    // once.
    while (!started)
        std::this_thread::yield();
    EXPECT_EQ(RunningWorkerCount(), 1u);
    WaitForWorkers([&] { ++pumps; });
    EXPECT_TRUE(finished);
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(RunningWorkerCount(), 0u);
    worker.join();
}

TEST(RunningWorkers, NoWorkerNoWait) {
    int pumps = 0;
    WaitForWorkers([&] { ++pumps; });
    EXPECT_EQ(pumps, 0);
}

} // namespace
} // namespace zora
