#include "transfer/index_group_save.h"

#include "core/locks.h"
#include "core/settings_store.h"
#include "store/message_index.h"
#include "transfer/check_run.h"

#include <atomic>
#include <exception>
#include <mutex>

namespace zora {

std::chrono::steady_clock::duration IndexGroupInterval = std::chrono::milliseconds(250);

namespace {

using Clock = std::chrono::steady_clock;

// Both are written under MailHeadLock; the save threads peek at them first,
// so that a mail that finds no save due takes no lock for it.
std::atomic<bool> unsavedRecords{false};
std::atomic<Clock::rep> lastSave{0}; // 0: none yet
// Held by the save thread that saves a group.
std::mutex groupSaver;

bool Due(Clock::time_point now) {
    const Clock::rep last = lastSave;
    return unsavedRecords &&
           (last == 0 || now.time_since_epoch().count() - last >= IndexGroupInterval.count());
}

} // namespace

void NoteUnsavedRecord() {
    unsavedRecords = true;
}

void SaveIndexGroupWhenDue() {
    if (!Due(Clock::now()) || CurrentSettings()->SaveStoreOncePerAccount) return;
    const std::unique_lock saver(groupSaver, std::try_to_lock);
    // Checked again: the one that held it may have saved this mail's record.
    if (!saver || !Due(Clock::now())) return;
    try {
        SaveIndexGroup();
    } catch (const std::exception& e) {
        CheckLog(e.what());
    }
}

void SaveIndexGroup() {
    const LockGuard head(MailHeadLock);
    // A failed save waits out the interval too, so a full disk is not tried after every mail.
    lastSave = Clock::now().time_since_epoch().count();
    unsavedRecords = false;
    try {
        SafeSaveMailHead();
    } catch (...) {
        unsavedRecords = true;
        throw;
    }
}

bool IndexOnDiskForDeletions(bool savedJustNow) {
    if (savedJustNow) return true;
    try {
        SafeSaveMailHead();
        return true;
    } catch (const std::exception& e) {
        CheckLog(e.what());
        return false;
    }
}

} // namespace zora
