#include "core/worker_thread.h"

#include "core/main_thread_queue.h"

namespace zora {

WorkerThread::WorkerThread(std::function<void()> body, std::function<void()> onTerminate)
    : body_(std::move(body)), onTerminate_(std::move(onTerminate)) {}

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start() {
    // Finish joins thread_, so the handle is stored before the body may end,
    // also when Start runs on a thread other than the main one.
    const std::lock_guard storing(startMutex_);
    thread_ = std::thread([this] {
        { const std::lock_guard stored(startMutex_); }
        try {
            body_();
        } catch (...) {
            // A failed body ends the worker like a finished one.
        }
        PostToMainThread([this] { Finish(); });
    });
}

void WorkerThread::Finish() {
    thread_.join();
    try {
        if (onTerminate_) onTerminate_();
    } catch (...) {
        delete this;
        throw;
    }
    delete this;
}

} // namespace zora
