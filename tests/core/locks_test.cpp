/*
 * Takes named locks through LockGuard and checks which orders are accepted: a permitted chain with
 * re-entry, locks held by separate threads, and, under ZORA_LOCK_ORDER_CHECK, pairs that must end
 * the process.
 */
#include "core/locks.h"

#include <gtest/gtest.h>

#include <thread>

namespace zora {
namespace {

TEST(Locks, OrderedPathsAndReentryAreAllowed) {
    {
        LockGuard a(SaveCountLock);
        LockGuard b(MailHeadLock);
        LockGuard again(SaveCountLock); // re-entry, not a new lock
        LockGuard c(MailFileLock);
        LockGuard d(UnreadLock);
        LockGuard e(DataFileLock);
        LockGuard leaf(SessionLogLock);
    }
    // The block above has released its locks by now. That matters because LanguageLock may not be
    // taken while MailHeadLock is held.
    LockGuard alone(LanguageLock);
    LockGuard alone2(LanguageLock);
}

TEST(Locks, OtherThreadsAreIndependent) {
    LockGuard mine(ListRowsLock);
    std::thread other([] { LockGuard theirs(MailHeadLock); });
    other.join();
}

#ifdef ZORA_LOCK_ORDER_CHECK
using LocksDeathTest = ::testing::Test;

TEST(LocksDeathTest, WrongOrderAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        NamedLock* first;
        NamedLock* second;
        // Searched for in the child's error output. It holds the lock's own name, which can differ
        // from the variable's, as with SessionLog.
        const char* message;
    };
    const Case cases[] = {
        {&MailFileLock, &MailHeadLock, "taking MailHeadLock while holding MailFileLock"},
        {&UnreadLock, &SendFolderPairsLock, "taking SendFolderPairsLock while holding UnreadLock"},
        {&MailHeadLock, &LanguageLock, "taking LanguageLock while holding MailHeadLock"},
        {&RequestFlagsLock, &ListRowsLock, "taking ListRowsLock while holding RequestFlagsLock"},
        {&SessionLogLock, &ListRowsLock, "taking ListRowsLock while holding SessionLog"},
    };
    for (const auto& c : cases) {
        EXPECT_DEATH(
            {
                LockGuard a(*c.first);
                LockGuard b(*c.second);
            },
            c.message);
    }
}
#endif

} // namespace
} // namespace zora
