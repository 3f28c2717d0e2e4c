#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "core/worker_thread.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Runs the queued tasks until the flag is set.
void PumpUntil(const std::atomic<bool>& done) {
    while (!done) {
        RunMainThreadTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(MainThreadQueue, TasksPostedBeforeTheMainThreadRunsThemShareOneWake) {
    SetMainThread();
    int wakes = 0, ran = 0;
    SetMainThreadWaker([&] { ++wakes; });
    for (int i = 0; i < 3; ++i)
        PostToMainThread([&] { ++ran; });
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(RunMainThreadTasks(), 3u);
    // Once the main thread has begun its run, a post wakes it again, also
    // one made by a task of that run.
    PostToMainThread([&] { PostToMainThread([&] { ++ran; }); });
    EXPECT_EQ(wakes, 2);
    RunMainThreadTasks();
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(ran, 4);
    SetMainThreadWaker({});
}

TEST(WorkerThread, SuspendedUntilStartThenEndHandlerOnTheMainThread) {
    SetMainThread();
    std::atomic<bool> bodyRan{false}, ended{false};
    std::thread::id bodyThread, endThread;
    auto* worker = new WorkerThread(
        [&] {
            bodyThread = std::this_thread::get_id();
            bodyRan = true;
        },
        [&] {
            EXPECT_TRUE(bodyRan);
            endThread = std::this_thread::get_id();
            ended = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(bodyRan);
    EXPECT_EQ(RunningWorkerCount(), 1u);
    worker->Start();
    PumpUntil(ended);
    EXPECT_NE(bodyThread, std::this_thread::get_id());
    EXPECT_EQ(endThread, std::this_thread::get_id());
    EXPECT_EQ(RunningWorkerCount(), 0u); // freed itself
}

TEST(WorkerThread, AFailedBodyStillEndsAndShutDownWaitsForTheEndHandler) {
    SetMainThread();
    std::atomic<bool> ended{false};
    auto* worker = new WorkerThread([] { throw std::runtime_error("broken"); }, [&] { ended = true; });
    worker->Start();
    // The token is held until the end handler ran, so the wait pumps it.
    WaitForWorkers([] { RunMainThreadTasks(); });
    EXPECT_TRUE(ended);
}

TEST(WorkerThread, StartedOffTheMainThreadItsEndHandlerFindsItStarted) {
    // The mail check starts a save thread per mail on its own thread; a body
    // that ends at once may reach its end handler before Start has returned.
    SetMainThread();
    constexpr int Workers = 3000;
    std::atomic<int> ended{0};
    std::atomic<bool> started{false};
    std::thread starter([&] {
        for (int i = 0; i < Workers; ++i)
            (new WorkerThread([] {}, [&] { ++ended; }))->Start();
        started = true;
    });
    std::string failure;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!started || ended < Workers) && std::chrono::steady_clock::now() < deadline) {
        try {
            RunMainThreadTasks();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    starter.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ended, Workers);
    EXPECT_EQ(RunningWorkerCount(), 0u);
}

TEST(MainThreadQueue, TasksRunInOrderWithThoseTheyPost) {
    SetMainThread();
    std::string order;
    std::thread poster([&] {
        EXPECT_FALSE(IsMainThread());
        PostToMainThread([&] {
            order += "a";
            PostToMainThread([&] { order += "c"; });
        });
        PostToMainThread([&] { order += "b"; });
    });
    poster.join();
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(RunMainThreadTasks(), 3u);
    EXPECT_EQ(order, "abc");
}

} // namespace
} // namespace zora
