#pragma once
// A point in time by which a network step must be done.

#include <chrono>

namespace zora {

class Deadline {
public:
    // timeoutMs < 0: no limit.
    explicit Deadline(int timeoutMs)
        : unlimited_(timeoutMs < 0),
          end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

    // Milliseconds left for poll(): -1 without a limit, 0 once passed.
    int RemainingMs() const {
        if (unlimited_) return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now())
                .count();
        return left > 0 ? static_cast<int>(left) : 0;
    }
    bool Passed() const { return !unlimited_ && std::chrono::steady_clock::now() >= end_; }

private:
    bool unlimited_;
    std::chrono::steady_clock::time_point end_;
};

} // namespace zora
