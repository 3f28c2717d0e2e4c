#pragma once
// A worker thread: created suspended, started once, frees itself when done.
// Its end handler runs on the main thread after the body returned (also after
// the body failed), then the object is freed. While it exists it holds a
// WorkerToken, so shut-down waits until the end handler has run.

#include "core/running_workers.h"

#include <functional>
#include <mutex>
#include <thread>

namespace zora {

class WorkerThread {
public:
    // Suspended: nothing runs until Start. Create with new; a started
    // worker frees itself, one never started is deleted by its creator.
    WorkerThread(std::function<void()> body, std::function<void()> onTerminate);
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread();

    void Start();

private:
    void Finish();

    std::function<void()> body_;
    std::function<void()> onTerminate_;
    WorkerToken token_;
    std::mutex startMutex_; // held by Start until thread_ is stored
    std::thread thread_;
};

} // namespace zora
