#include "transfer/save_thread.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/worker_thread.h"
#include "transfer/check_run.h"
#include "transfer/message_filing.h"
#include "transfer/transfer_globals.h"

namespace zora {

void SaveMThread::Start() {
    auto* worker = new WorkerThread(
        [this] {
            Execute();
            delete this;
        },
        [] {});
    worker->Start();
}

void SaveMThread::Execute() {
    try {
        if (!ProgramClosing)
            FileRetrievedMessage(std::move(Raw), AccountCopy, Uid, !CurrentSettings()->SaveStoreOncePerAccount);
    } catch (const std::exception& e) {
        CheckLog("Could not save: " + AccountCopy.Name + ": " + e.what());
        CheckFailed = true;
    }
    const LockGuard counting(SaveCountLock);
    if (RunStamp == CheckRunStamp) ++SaveThreadsFinished;
}

} // namespace zora
