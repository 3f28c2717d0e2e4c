#include "core/coalescing_signal.h"

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;

// The waits are long enough never to run out on a busy machine: a wait that
// ends by its time here is a notification that got lost.
constexpr auto kLong = 60s;

TEST(CoalescingSignal, AWaiterWokenAgainAndAgainMissesNoNotification) {
    std::mutex mutex;
    CoalescingSignal signal;
    int count = 0, seen = 0;
    constexpr int kRounds = 100;
    std::thread waiter([&] {
        std::unique_lock lock(mutex);
        // The lock is let go only inside the wait: once a round is seen, the
        // next notification finds the waiter waiting again.
        while (seen < kRounds) {
            if (!signal.WaitFor(lock, kLong, [&] { return count > seen; })) {
                ADD_FAILURE() << "the notification after round " << seen << " was lost";
                seen = kRounds;
                break;
            }
            seen = count;
        }
    });
    for (int i = 1; i <= kRounds; ++i) {
        {
            std::lock_guard lock(mutex);
            count = i;
            signal.NotifyAll();
            signal.NotifyAll(); // dropped: the waiter has not looked yet
        }
        for (;;) {
            std::this_thread::sleep_for(100us);
            std::lock_guard lock(mutex);
            if (seen >= i) break;
        }
    }
    waiter.join();
}

TEST(CoalescingSignal, ANotificationWithoutWaitersIsDroppedAndATimedWaitEnds) {
    std::mutex mutex;
    CoalescingSignal signal;
    std::unique_lock lock(mutex);
    signal.NotifyAll();
    EXPECT_EQ(signal.WaitFor(lock, 1ms), std::cv_status::timeout);
    EXPECT_FALSE(signal.WaitFor(lock, 1ms, [] { return false; }));
    EXPECT_TRUE(signal.WaitFor(lock, 1ms, [] { return true; }));
}

} // namespace
} // namespace zora
