#pragma once
// The worker threads that are still running. Every worker holds a
// WorkerToken for as long as it runs; the end of the process and the logout
// wait until none is held, so that no worker files a mail or touches a list
// after the lists are released.

#include <cstddef>
#include <functional>

namespace zora {

class WorkerToken {
public:
    WorkerToken();
    ~WorkerToken();
    WorkerToken(const WorkerToken&) = delete;
    WorkerToken& operator=(const WorkerToken&) = delete;
};

std::size_t RunningWorkerCount();

// A send of mail (a compose window's or the outbox run) holds a SendJobToken
// from its start to its end, besides its WorkerToken: the program is not left
// while one runs.
class SendJobToken {
public:
    SendJobToken();
    ~SendJobToken();
    SendJobToken(const SendJobToken&) = delete;
    SendJobToken& operator=(const SendJobToken&) = delete;
};

std::size_t RunningSendCount();

// Returns once no worker runs. Between the checks it calls pump, which lets
// the end handlers that workers queued for the main thread run.
void WaitForWorkers(const std::function<void()>& pump);

} // namespace zora
