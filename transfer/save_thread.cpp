#include "transfer/save_thread.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/worker_thread.h"
#include "maillib/message.h"
#include "transfer/check_run.h"
#include "transfer/leading_dots.h"
#include "transfer/message_filing.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>

namespace zora {

namespace {

// Every mail starts filing at once, on a worker that is free or else a new
// one. A worker that has filed its mail waits a little for the next: a
// thread for each mail would cost the check more than many a mail's filing.
constexpr auto kIdleWorkerWait = std::chrono::milliseconds(50);
std::mutex startedMutex;
std::condition_variable mailStarted;
std::deque<SaveMThread*> startedMails; // not yet taken by a worker
std::size_t idleWorkers = 0;

} // namespace

void SaveMThread::Start() {
    {
        const std::lock_guard started(startedMutex);
        startedMails.push_back(this);
        if (idleWorkers >= startedMails.size()) {
            mailStarted.notify_one();
            return;
        }
    }
    (new WorkerThread(FileStartedMails, [] {}))->Start();
}

void SaveMThread::FileStartedMails() {
    std::unique_lock started(startedMutex);
    for (;;) {
        ++idleWorkers;
        const bool taken = mailStarted.wait_for(started, kIdleWorkerWait, [] { return !startedMails.empty(); });
        --idleWorkers;
        if (!taken) return;
        SaveMThread* next = startedMails.front();
        startedMails.pop_front();
        started.unlock();
        {
            const std::unique_ptr<SaveMThread> mail(next);
            try {
                mail->Execute();
            } catch (...) {
                // The mail counted itself; the worker goes on with the next.
            }
        }
        started.lock();
    }
}

void SaveMThread::Execute() {
    TIdMessage message;
    message.SetAttachmentTempDirectory(UserFolder + "temp");
    DownloadedTexts texts;
    MailToFile mail{AccountCopy, message, Raw, MailRecord, texts, Uid, SeenOnServer};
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
    try {
        QueueReceiptRequest(mail);
    } catch (...) {
        LogFailure(FilingFailureText());
    }
}

bool SaveMThread::FinalPhase(MailToFile& mail, bool stored) {
    const LockGuard counting(SaveCountLock);
    bool indexed = false;
    if (stored && !ProgramClosing) {
        try {
            IndexDownloadedMail(mail);
            indexed = true;
        } catch (...) {
            LogFailure(FilingFailureText());
        }
    }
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
    try {
        AnnounceDownloadedMail(mail, {});
        if (mail.Notify && !mail.Seen) NewMailArrived = true;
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
