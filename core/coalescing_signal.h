#pragma once
// A condition variable for busy notifiers and few waiters, all under one
// lock. A notification is dropped while the waiters have been woken already
// and have not looked yet: glibc's condition variable would make such a
// notifier wait until they have run, which costs, say, a save thread that
// counts itself with every mail, a good part of its time.

#include <chrono>
#include <condition_variable>

namespace zora {

class CoalescingSignal {
public:
    // Under the lock the waiters wait with.
    void NotifyAll() {
        if (waiting_ == 0 || notified_) return;
        notified_ = true;
        wake_.notify_all();
    }

    // As condition_variable_any's; lock is held and is the notifiers' lock.
    template <typename Lock, typename Rep, typename Period>
    std::cv_status WaitFor(Lock& lock, std::chrono::duration<Rep, Period> time) {
        return WaitUntil(lock, std::chrono::steady_clock::now() + time);
    }
    template <typename Lock, typename Rep, typename Period, typename Ready>
    bool WaitFor(Lock& lock, std::chrono::duration<Rep, Period> time, Ready ready) {
        const auto until = std::chrono::steady_clock::now() + time;
        while (!ready())
            if (WaitUntil(lock, until) == std::cv_status::timeout) return ready();
        return true;
    }

private:
    template <typename Lock>
    std::cv_status WaitUntil(Lock& lock, std::chrono::steady_clock::time_point until) {
        ++waiting_;
        notified_ = false; // a notification now must reach this waiter
        const std::cv_status status = wake_.wait_until(lock, until);
        --waiting_;
        return status;
    }

    int waiting_ = 0;
    bool notified_ = false;
    std::condition_variable_any wake_;
};

} // namespace zora
