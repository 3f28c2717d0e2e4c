#pragma once
// A list setting that worker threads read while the main thread edits it:
// the main thread publishes a whole new list, a reader takes the list as it
// stands and keeps it unchanged for as long as it holds it.

#include "core/string_list.h"

#include <memory>
#include <mutex>

namespace zora {

class SharedList {
public:
    SharedList() : list_(std::make_shared<const StringList>()) {}
    explicit SharedList(StringList list) : list_(std::make_shared<const StringList>(std::move(list))) {}
    SharedList(const SharedList&) = delete;
    SharedList& operator=(const SharedList&) = delete;

    // Any thread.
    std::shared_ptr<const StringList> Snapshot() const {
        const std::lock_guard lock(mutex_);
        return list_;
    }
    std::size_t Count() const { return Snapshot()->Count(); }
    long IndexOf(std::string_view line) const { return Snapshot()->IndexOf(line); }

    // Main thread: replaces the list; readers holding the old one keep it.
    SharedList& operator=(StringList list) {
        auto next = std::make_shared<const StringList>(std::move(list));
        const std::lock_guard lock(mutex_);
        list_.swap(next);
        return *this;
    }
    // Main thread: a copy with the line added is published.
    void Add(std::string line) {
        StringList next = *Snapshot();
        next.Add(std::move(line));
        *this = std::move(next);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const StringList> list_;
};

} // namespace zora
