#include "core/main_thread_queue.h"

#include <deque>
#include <mutex>

namespace zora {

namespace {

std::mutex queueMutex;
std::deque<std::function<void()>> queued;
std::function<void()> wake;
// A wake is on its way and has not reached RunMainThreadTasks yet: the tasks
// posted meanwhile ride on it, so a busy worker wakes the main thread once,
// not once a task.
bool wakePending = false;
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
        if (!wakePending) waker = wake;
        wakePending = static_cast<bool>(wake);
    }
    if (waker) waker();
}

std::size_t RunMainThreadTasks() {
    {
        // From here on a post wakes again: this run may end before it sees the task.
        std::lock_guard guard(queueMutex);
        wakePending = false;
    }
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
