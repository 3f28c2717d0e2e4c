#include "core/main_thread_queue.h"

#include <deque>
#include <mutex>

namespace zora {

namespace {

std::mutex queueMutex;
std::deque<std::function<void()>> queued;
std::function<void()> wake;
std::thread::id mainThread = std::this_thread::get_id();

} // namespace

void SetMainThread() {
    std::lock_guard guard(queueMutex);
    mainThread = std::this_thread::get_id();
}

bool IsMainThread() {
    std::lock_guard guard(queueMutex);
    return std::this_thread::get_id() == mainThread;
}

void SetMainThreadWaker(std::function<void()> waker) {
    std::lock_guard guard(queueMutex);
    wake = std::move(waker);
}

void PostToMainThread(std::function<void()> task) {
    std::function<void()> waker;
    {
        std::lock_guard guard(queueMutex);
        queued.push_back(std::move(task));
        waker = wake;
    }
    if (waker) waker();
}

std::size_t RunMainThreadTasks() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard guard(queueMutex);
            if (queued.empty()) return ran;
            task = std::move(queued.front());
            queued.pop_front();
        }
        task();
        ++ran;
    }
}

} // namespace zora
