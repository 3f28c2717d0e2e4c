#pragma once
// Short waits that spin instead of sleeping: where a lock is held only
// briefly, or the next piece of work is a few microseconds away, a sleep and
// the wake-up after it cost both threads far more than the wait.

namespace zora {

// A hint to the processor inside a spin loop.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Takes the lock, trying for a little while before sleeping on it.
template <typename Lockable>
void LockSpinning(Lockable& lockable) {
    constexpr int kTries = 200;
    for (int i = 0; i < kTries; ++i) {
        if (lockable.try_lock()) return;
        SpinPause();
    }
    lockable.lock();
}

} // namespace zora
