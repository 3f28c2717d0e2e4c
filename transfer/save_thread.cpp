#include "transfer/save_thread.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/worker_thread.h"
#include "maillib/message.h"
#include "transfer/check_run.h"
#include "transfer/index_group_save.h"
#include "transfer/leading_dots.h"
#include "transfer/message_filing.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace zora {

namespace {

// Every mail starts filing soon, on a worker that waits for one or else a
// new one. A worker that has filed its mail waits a little for the next: a
// thread for each mail would cost the check more than many a mail's
// filing. Waking a worker costs the waker a good part of a mail's filing
// when the machine is busy, and the check thread's time is the check's, so
// it wakes one only when no worker is awake, or when it waits for the save
// threads anyway. A worker that takes a mail while more wait than the other
// awake workers take wakes a further one. The account's end lets the
// waiting workers go at once.
constexpr auto kIdleWorkerWait = std::chrono::milliseconds(50);
std::mutex startedMutex;
std::condition_variable mailStarted;
std::deque<SaveMThread*> startedMails; // not yet taken by a worker
std::size_t workers = 0;               // running, waiting or not
std::size_t idleWorkers = 0;           // waiting for a mail
std::size_t calledWorkers = 0;         // of those, woken and not yet back
bool mailsEnded = false;               // no further mail comes until the next start

// Under startedMutex.
std::size_t AwakeWorkers() {
    return workers - (idleWorkers - calledWorkers);
}

} // namespace

SaveMThread::WorkerCall SaveMThread::ClaimWorker() {
    if (idleWorkers > calledWorkers) {
        ++calledWorkers;
        return WorkerCall::Wake;
    }
    ++workers;
    return WorkerCall::Start;
}

void SaveMThread::CallWorker(WorkerCall call) {
    // Outside startedMutex: a worker woken under it would only wait for it.
    if (call == WorkerCall::Wake) {
        mailStarted.notify_one();
        return;
    }
    try {
        (new WorkerThread(FileStartedMails, [] {}))->Start();
    } catch (...) {
        const std::lock_guard started(startedMutex);
        --workers;
        throw;
    }
}

void SaveMThread::Start() {
    std::optional<WorkerCall> call;
    {
        const std::lock_guard started(startedMutex);
        startedMails.push_back(this);
        mailsEnded = false;
        if (AwakeWorkers() == 0) call = ClaimWorker();
    }
    if (call) CallWorker(*call);
}

void SaveMThread::CallWorkersForWaitingMails() {
    std::vector<WorkerCall> calls;
    {
        const std::lock_guard started(startedMutex);
        while (startedMails.size() > AwakeWorkers())
            calls.push_back(ClaimWorker());
    }
    for (const WorkerCall call : calls)
        CallWorker(call);
}

void SaveMThread::ReleaseIdleWorkers() {
    {
        const std::lock_guard started(startedMutex);
        mailsEnded = true;
    }
    mailStarted.notify_all();
}

void SaveMThread::FileStartedMails() {
    std::unique_lock started(startedMutex);
    for (;;) {
        ++idleWorkers;
        mailStarted.wait_for(started, kIdleWorkerWait, [] { return !startedMails.empty() || mailsEnded; });
        --idleWorkers;
        if (calledWorkers > 0) --calledWorkers;
        if (startedMails.empty()) {
            --workers;
            return;
        }
        std::unique_ptr<SaveMThread> mail(startedMails.front());
        startedMails.pop_front();
        std::optional<WorkerCall> call;
        if (startedMails.size() + 1 > AwakeWorkers()) call = ClaimWorker();
        started.unlock();
        try {
            if (call) CallWorker(*call);
        } catch (...) {
            // No further worker: the waiting mails are left to the awake ones.
        }
        try {
            mail->Execute();
        } catch (...) {
            // The mail counted itself; the worker goes on with the next.
        }
        mail.reset(); // freed before the lock is taken again
        started.lock();
    }
}

void SaveMThread::Execute() {
    TIdMessage message;
    message.SetAttachmentTempDirectory(UserFolder + "temp");
    DownloadedTexts texts;
    MailToFile mail{AccountCopy, message, Raw, MailRecord, texts, Uid, SeenOnServer};
    mail.MailboxPath = MailboxPath;
    bool stored = false;
    try {
        StuffLeadingDots(Raw);
        if (!ProgramClosing) {
            std::istringstream in(Raw);
            message.LoadFromStream(in);
            rawSubject_ = message.Subject;
            texts = ReadDownloadedTexts(message);
            MessageId = texts.MessageId;
            SubjectText = texts.SubjectText;
            SenderText = texts.SenderText;
            stored = StoreDownloadedMail(mail, nullptr, {[] { return ProgramClosing.load(); }, {}});
            FolderCreated = mail.FolderCreated;
        }
    } catch (...) {
        LogFailure(FilingFailureText());
    }
    // Asked for only once the mail is filed: a mail that fails is retrieved
    // again, and its sender would be sent a second receipt.
    if (!FinalPhase(mail, stored)) return;
    SaveIndexGroupWhenDue();
    try {
        QueueReceiptRequest(mail);
    } catch (...) {
        LogFailure(FilingFailureText());
    }
}

bool SaveMThread::FinalPhase(MailToFile& mail, bool stored) {
    // Indexed and announced before the count is taken, which the check
    // thread waits on with every mail it starts: neither need keep it
    // waiting, and the account's end still finds the mark of every mail it
    // counted in the unread list.
    bool indexed = false, announced = false;
    if (stored && !ProgramClosing) {
        try {
            IndexDownloadedMail(mail);
            indexed = true;
            AnnounceDownloadedMail(mail, {});
            if (mail.Notify && !mail.Seen) NewMailArrived = true;
            announced = true;
        } catch (...) {
            LogFailure(FilingFailureText());
        }
    }
    const LockGuard counting(SaveCountLock);
    if (RunStamp == CheckRunStamp) {
        ++SaveThreadsFinished;
        SaveThreadFinished.notify_all();
        // Only a mail that is in the index may go from the server.
        const bool deleteOnServer = AccountCopy.Protocol == 0 && !AccountCopy.LeaveOnServer && !CheckMode &&
                                    !AccountCopy.PreviewHeaders;
        if (indexed && deleteOnServer) ServerDeleteList.Add(std::to_string(MsgNo));
    }
    // An indexed mail keeps its unread mark and counts even while the program closes.
    if (!indexed) return false;
    if (!announced) return true;
    try {
        CheckLog(std::to_string(SaveThreadsFinished) + ":" + std::to_string(DownloadTotal) + " " +
                 SubjectText + " (" + MailRecord.Folder + ")");
    } catch (...) {
        LogFailure(FilingFailureText());
    }
    return true;
}

void SaveMThread::LogFailure(const std::string& reason) {
    CheckFailed = true;
    try {
        CheckLog("Could not save: " + AccountCopy.Name + ": " + rawSubject_ + " (" + SenderText + ")");
        CheckLog(reason);
    } catch (...) {
        // The thread still has to count itself.
    }
}

} // namespace zora
