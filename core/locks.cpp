/*
 * Defines the program's locks and, in builds with ZORA_LOCK_ORDER_CHECK, a check of the order they
 * are taken in. There each take first compares the new lock with a per-thread list of the locks
 * held, then locks the mutex, then adds the lock to that list; a release takes it off again. In
 * other builds the same methods only forward to the mutex.
 */
#include "core/locks.h"

#include "core/spin_wait.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zora {

// Ranks 1 to 8 are the taking order. The 0 of the Alone and Leaf locks is never compared, since
// their kind decides first.
NamedLock SaveCountLock{"SaveCountLock", 1, LockKind::Ordered};
NamedLock MailHeadLock{"MailHeadLock", 2, LockKind::Ordered};
NamedLock MailFileLock{"MailFileLock", 3, LockKind::Ordered};
NamedLock SendFolderPairsLock{"SendFolderPairsLock", 4, LockKind::Ordered};
NamedLock UnreadLock{"UnreadLock", 5, LockKind::Ordered};
NamedLock DataFileLock{"DataFileLock", 6, LockKind::Ordered};
NamedLock AccountListLock{"AccountListLock", 7, LockKind::Ordered};
NamedLock ListRowsLock{"ListRowsLock", 8, LockKind::Ordered};
NamedLock RequestFlagsLock{"RequestFlagsLock", 0, LockKind::Alone};
NamedLock ReceiptListLock{"ReceiptListLock", 0, LockKind::Alone};
NamedLock LanguageLock{"LanguageLock", 0, LockKind::Alone};
NamedLock SessionLogLock{"SessionLog", 0, LockKind::Leaf};
NamedLock TickerItemsLock{"TickerItems", 0, LockKind::Leaf};
NamedLock PasswordCacheLock{"PasswordCache", 0, LockKind::Leaf};

#ifdef ZORA_LOCK_ORDER_CHECK
namespace {

struct Held {
    const void* lock;
    const char* name;
    int rank;
    LockKind kind;
    int depth;
};

// One list per thread, so the check needs no lock of its own.
thread_local std::vector<Held> held;

[[noreturn]] void Violation(const char* taking, const char* holding) {
    std::fprintf(stderr, "lock order violation: taking %s while holding %s\n", taking, holding);
    std::fflush(stderr);
    std::abort();
}

// Returns true when the lock is already held by this thread (a re-entry).
bool CheckBeforeTaking(const void* lock, const char* name, int rank, LockKind kind) {
    // Re-entry is looked for before any order rule: a thread holding SaveCountLock and UnreadLock
    // may take SaveCountLock again, because it already owns it and cannot block on it.
    for (auto& h : held) {
        if (h.lock == lock) {
            ++h.depth;
            return true;
        }
    }
    for (const auto& h : held) {
        if (h.kind == LockKind::Alone || h.kind == LockKind::Leaf || kind == LockKind::Alone)
            Violation(name, h.name);
        // Equal ranks fail too. Holding MailFileLock (3), a thread may take UnreadLock (5), but
        // taking MailHeadLock (2) aborts.
        if (kind == LockKind::Ordered && h.rank >= rank) Violation(name, h.name);
    }
    return false;
}

void NoteTaken(const void* lock, const char* name, int rank, LockKind kind) {
    held.push_back({lock, name, rank, kind, 1});
}

void NoteReleased(const void* lock) {
    // Searched by address, so locks may be released in any order. A lock taken twice has depth 2
    // and leaves the list at the second release.
    for (auto it = held.begin(); it != held.end(); ++it) {
        if (it->lock != lock) continue;
        if (--it->depth == 0) held.erase(it);
        return;
    }
}

} // namespace

void NamedLock::lock() {
    const bool reentry = CheckBeforeTaking(this, name_, rank_, kind_);
    LockSpinning(mutex_);
    if (!reentry) NoteTaken(this, name_, rank_, kind_);
}

bool NamedLock::try_lock() {
    const bool reentry = CheckBeforeTaking(this, name_, rank_, kind_);
    if (!mutex_.try_lock()) {
        // The check already raised the depth of a re-entry, so a failed try has to lower it again.
        if (reentry) NoteReleased(this);
        return false;
    }
    if (!reentry) NoteTaken(this, name_, rank_, kind_);
    return true;
}

void NamedLock::unlock() {
    NoteReleased(this);
    mutex_.unlock();
}

void NamedSharedLock::lock() {
    CheckBeforeTaking(this, name_, 0, LockKind::Leaf);
    mutex_.lock();
    NoteTaken(this, name_, 0, LockKind::Leaf);
}

void NamedSharedLock::unlock() {
    NoteReleased(this);
    mutex_.unlock();
}

void NamedSharedLock::lock_shared() {
    CheckBeforeTaking(this, name_, 0, LockKind::Leaf);
    mutex_.lock_shared();
    NoteTaken(this, name_, 0, LockKind::Leaf);
}

void NamedSharedLock::unlock_shared() {
    NoteReleased(this);
    mutex_.unlock_shared();
}

#else

void NamedLock::lock() {
    LockSpinning(mutex_);
}
bool NamedLock::try_lock() {
    return mutex_.try_lock();
}
void NamedLock::unlock() {
    mutex_.unlock();
}
void NamedSharedLock::lock() {
    mutex_.lock();
}
void NamedSharedLock::unlock() {
    mutex_.unlock();
}
void NamedSharedLock::lock_shared() {
    mutex_.lock_shared();
}
void NamedSharedLock::unlock_shared() {
    mutex_.unlock_shared();
}

#endif

} // namespace zora
