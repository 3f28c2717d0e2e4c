#pragma once
// Sets an environment variable for the life of a scope (TZ is applied at
// once), then restores what was there.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zora::test {

class ScopedEnv {
public:
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value != nullptr)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
        ::tzset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
        ::tzset();
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace zora::test
