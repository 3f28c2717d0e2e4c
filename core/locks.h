#pragma once
// The program's locks: re-entrant mutexes under fixed names, taken in one
// total order. Builds with ZORA_LOCK_ORDER_CHECK abort the moment a thread
// takes a lock against that order, so a deadlock shows up in any test run that
// walks the path, not only in the rare run that hits it. A lock that another
// thread holds is tried a little while before the taker sleeps on it: the
// holds are short, and a sleep and a wake cost both threads more.
//
// Order, first to last: SaveCountLock, MailHeadLock, MailFileLock,
// SendFolderPairsLock, UnreadLock, DataFileLock, AccountListLock,
// ListRowsLock. RequestFlagsLock, ReceiptListLock and LanguageLock are never
// held together with another lock. Leaf locks may be taken while others are
// held, but nothing may be taken while a leaf is held.

#include <mutex>
#include <shared_mutex>

namespace zora {

enum class LockKind {
    Ordered, // has a rank; held ones must all rank lower
    Alone,   // never held together with another lock
    Leaf,    // taken last: no lock may be taken while it is held
};

class NamedLock {
public:
    constexpr NamedLock(const char* name, int rank, LockKind kind) : name_(name), rank_(rank), kind_(kind) {}
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    const char* name() const { return name_; }
    int rank() const { return rank_; }
    LockKind kind() const { return kind_; }

private:
    const char* name_;
    int rank_;
    LockKind kind_;
    std::recursive_mutex mutex_;
};

// A reader/writer leaf lock (the filter lists): many readers or one writer.
// Not re-entrant.
class NamedSharedLock {
public:
    explicit NamedSharedLock(const char* name) : name_(name) {}
    NamedSharedLock(const NamedSharedLock&) = delete;
    NamedSharedLock& operator=(const NamedSharedLock&) = delete;

    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();
    const char* name() const { return name_; }

private:
    const char* name_;
    std::shared_mutex mutex_;
};

using LockGuard = std::lock_guard<NamedLock>;

extern NamedLock SaveCountLock;
extern NamedLock MailHeadLock;
extern NamedLock MailFileLock;
extern NamedLock SendFolderPairsLock;
extern NamedLock UnreadLock;
extern NamedLock DataFileLock;
extern NamedLock AccountListLock;
extern NamedLock ListRowsLock;
extern NamedLock RequestFlagsLock;
extern NamedLock ReceiptListLock;
extern NamedLock LanguageLock;
extern NamedLock SessionLogLock;
extern NamedLock TickerItemsLock;
extern NamedLock PasswordCacheLock;

} // namespace zora
