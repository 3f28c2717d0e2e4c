/*
 * Counts running workers and mail sends through tokens that add one when built and take one off
 * when destroyed, all under one mutex.
 */
#include "core/running_workers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zora {

namespace {

std::mutex countMutex;
std::condition_variable countChanged;
std::size_t running = 0;
std::size_t sending = 0;

} // namespace

WorkerToken::WorkerToken() {
    std::lock_guard guard(countMutex);
    ++running;
}

WorkerToken::~WorkerToken() {
    {
        std::lock_guard guard(countMutex);
        --running;
    }
    countChanged.notify_all();
}

std::size_t RunningWorkerCount() {
    std::lock_guard guard(countMutex);
    return running;
}

SendJobToken::SendJobToken() {
    std::lock_guard guard(countMutex);
    ++sending;
}

// Wakes nobody, unlike WorkerToken, because WaitForWorkers looks at running alone.
SendJobToken::~SendJobToken() {
    std::lock_guard guard(countMutex);
    --sending;
}

std::size_t RunningSendCount() {
    std::lock_guard guard(countMutex);
    return sending;
}

void WaitForWorkers(const std::function<void()>& pump) {
    for (;;) {
        {
            std::unique_lock lock(countMutex);
            if (countChanged.wait_for(lock, std::chrono::milliseconds(20), [] { return running == 0; }))
                return;
        }
        // Runs about every 20 ms with countMutex released, so what pump calls may create or
        // destroy tokens without deadlock.
        pump();
    }
}

} // namespace zora
