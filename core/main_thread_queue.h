#pragma once
// Tasks that worker threads hand to the main thread: end handlers and the
// window updates a worker asks for. A worker posts; the main thread runs what
// is queued, in order. A window layer installs a waker that makes its event
// loop call RunMainThreadTasks soon; tests without one call it themselves.

#include <functional>
#include <thread>

namespace zora {

// Main thread, once at start: this thread runs the tasks.
void SetMainThread();
bool IsMainThread();

// Called by PostToMainThread after a task was queued; any thread. Empty: no waker.
void SetMainThreadWaker(std::function<void()> waker);

// Any thread.
void PostToMainThread(std::function<void()> task);

// Main thread: runs the tasks queued so far, also those they post. Returns
// how many ran.
std::size_t RunMainThreadTasks();

} // namespace zora
