#include "transfer/save_thread.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/spin_wait.h"
#include "core/worker_thread.h"
#include "maillib/message.h"
#include "transfer/check_run.h"
#include "transfer/index_group_save.h"
#include "transfer/leading_dots.h"
#include "transfer/message_filing.h"
#include "transfer/transfer_globals.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace zora {

namespace {

// Every mail starts filing soon, on a worker that waits for one or else a
// new one. A worker that has filed its mail waits a little for the next: a
// thread for each mail would cost the check more than many a mail's
// filing. Mails waiting behind busy workers while others wait idle would
// slow the check, with seven mails at most on their way, and each wake
// costs the check thread: a worker on the look-out takes a mail unwoken,
// and a second mail that none takes wakes a waiting worker. A new worker
// is started only when none is awake, or by a worker that takes a mail
// while more wait than the other awake workers take. The account's end
// lets the waiting workers go at once. Each waiting worker waits on a
// condition of its own: with one shared by all, glibc makes a waker wait
// until the worker it woke before has run.
constexpr auto kIdleWorkerWait = std::chrono::milliseconds(50);
// Four workers keep up with the check: a mail files in less time than two
// or three take to download. More would only contend for the locks and,
// on a busy machine, for the processors; the mails beyond them wait their
// turn among the seven on their way.
constexpr std::size_t kMaxWorkers = 4;
// Before it waits, a worker that finds no mail looks out for the next one a
// little: the check hands one over every few tens of microseconds, and a
// worker on the look-out takes it unwoken, where a wake would cost the check
// thread. One worker at a time, and briefly: the look-out costs the worker
// its time.
constexpr auto kLookOut = std::chrono::microseconds(20);

// A worker waiting for a mail, on its own stack; listed in waitingWorkers.
struct WaitingWorker {
    std::condition_variable wake;
    bool called = false; // taken off the list by a waker, to take a mail
};

std::mutex startedMutex;
std::deque<SaveMThread*> startedMails;      // not yet taken by a worker
std::vector<WaitingWorker*> waitingWorkers; // the last to wait last
std::size_t workers = 0;                    // running, waiting or not
bool mailsEnded = false;                    // no further mail comes until the next start
std::size_t lookingOut = 0;                 // workers on the look-out
std::atomic<std::size_t> mailsStarted{0};   // grows with each mail handed over; read unlocked

// Held from a save thread's count to its log line, which names the count:
// the lines go out in the count's order, yet the count's lock, which the
// check thread takes with every mail, is not held while a line is logged.
std::mutex countLineMutex;

// Under startedMutex.
std::size_t AwakeWorkers() {
    return workers - waitingWorkers.size();
}

// Under startedMutex: a worker waits, or another may be started.
bool CanClaimWorker() {
    return !waitingWorkers.empty() || workers < kMaxWorkers;
}

// Outside startedMutex: returns once a mail was handed over since `seen`
// was read, or after kLookOut.
void LookOutForMail(std::size_t seen) {
    // The clock is read now and then only: a reading costs more than a look.
    const auto until = std::chrono::steady_clock::now() + kLookOut;
    for (;;) {
        for (int look = 0; look < 16; ++look) {
            if (mailsStarted.load(std::memory_order_acquire) != seen) return;
            SpinPause();
        }
        if (std::chrono::steady_clock::now() >= until) return;
    }
}

} // namespace

bool SaveMThread::ClaimWorker() {
    if (!CanClaimWorker()) return false;
    if (!waitingWorkers.empty()) {
        // The last to wait is the likeliest to be still in the caches. It is
        // woken under the lock: once called it may be gone soon after.
        WaitingWorker* worker = waitingWorkers.back();
        waitingWorkers.pop_back();
        worker->called = true;
        worker->wake.notify_one();
        return false;
    }
    ++workers;
    return true;
}

void SaveMThread::StartWorker() {
    try {
        (new WorkerThread(FileStartedMails, [] {}))->Start();
    } catch (...) {
        const std::lock_guard started(startedMutex);
        --workers;
        throw;
    }
}

void SaveMThread::Start() {
    bool start = false;
    {
        LockSpinning(startedMutex);
        const std::lock_guard started(startedMutex, std::adopt_lock);
        startedMails.push_back(this);
        mailsStarted.fetch_add(1, std::memory_order_release);
        mailsEnded = false;
        // A second mail that no look-out takes wakes a waiting worker; a
        // first one is left to the awake workers, which come to it soon.
        if ((startedMails.size() > lookingOut + 1 && !waitingWorkers.empty()) || AwakeWorkers() == 0)
            start = ClaimWorker();
    }
    if (start) StartWorker();
}

void SaveMThread::CallWorkersForWaitingMails() {
    int starts = 0;
    {
        const std::lock_guard started(startedMutex);
        while (startedMails.size() > AwakeWorkers() && CanClaimWorker())
            starts += ClaimWorker() ? 1 : 0;
    }
    for (; starts > 0; --starts) {
        try {
            StartWorker();
        } catch (...) {
            const std::lock_guard started(startedMutex);
            workers -= static_cast<std::size_t>(starts - 1); // those not tried either
            throw;
        }
    }
}

void SaveMThread::ReleaseIdleWorkers() {
    const std::lock_guard started(startedMutex);
    mailsEnded = true;
    for (WaitingWorker* worker : waitingWorkers)
        worker->wake.notify_one();
}

void SaveMThread::FileStartedMails() {
    std::unique_lock started(startedMutex, std::defer_lock);
    LockSpinning(started);
    for (;;) {
        if (startedMails.empty() && !mailsEnded && lookingOut == 0) {
            ++lookingOut;
            const std::size_t seen = mailsStarted.load(std::memory_order_relaxed);
            started.unlock();
            LookOutForMail(seen);
            LockSpinning(started);
            --lookingOut;
        }
        // A worker called for a mail that another took first waits again:
        // ending it would make the next call start a thread.
        while (startedMails.empty() && !mailsEnded) {
            WaitingWorker waiting;
            waitingWorkers.push_back(&waiting);
            waiting.wake.wait_for(started, kIdleWorkerWait, [&] { return waiting.called || mailsEnded; });
            if (!waiting.called) {
                std::erase(waitingWorkers, &waiting);
                break;
            }
        }
        if (startedMails.empty()) {
            --workers;
            return;
        }
        std::unique_ptr<SaveMThread> mail(startedMails.front());
        startedMails.pop_front();
        const bool start = startedMails.size() + 1 > AwakeWorkers() && ClaimWorker();
        started.unlock();
        try {
            if (start) StartWorker();
        } catch (...) {
            // No further worker: the waiting mails are left to the awake ones.
        }
        try {
            mail->Execute();
        } catch (...) {
            // The mail counted itself; the worker goes on with the next.
        }
        mail.reset(); // freed before the lock is taken again
        LockSpinning(started);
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
    std::unique_lock counting(SaveCountLock);
    if (RunStamp == CheckRunStamp) {
        ++SaveThreadsFinished;
        SaveThreadFinished.NotifyAll();
        // Only a mail that is in the index may go from the server.
        const bool deleteOnServer = AccountCopy.Protocol == 0 && !AccountCopy.LeaveOnServer && !CheckMode &&
                                    !AccountCopy.PreviewHeaders;
        if (indexed && (deleteOnServer || mail.DeleteOnServer)) ServerDeleteList.Add(std::to_string(MsgNo));
    }
    // An indexed mail keeps its unread mark and counts even while the program closes.
    if (!indexed) return false;
    if (!announced) return true;
    try {
        const std::string line = std::to_string(SaveThreadsFinished) + ":" + std::to_string(DownloadTotal) +
                                 " " + SubjectText + " (" + MailRecord.Folder + ")";
        const std::lock_guard logging(countLineMutex);
        counting.unlock();
        CheckLog(line);
    } catch (...) {
        LogFailure(FilingFailureText());
    }
    return true;
}

void SaveMThread::WaitForCountLines() {
    const std::lock_guard logged(countLineMutex);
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
