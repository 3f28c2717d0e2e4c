#pragma once
// Every retrieved message is filed by its own worker, SaveMThread, so that
// the check goes on downloading while earlier mails are parsed and stored.
// The check thread throttles them (at most seven running beyond those
// finished) and waits for them before the account's index save.

#include "store/mail_records.h"

#include <string>

namespace zora {

struct MailToFile;

class SaveMThread {
public:
    bool CheckMode = false;     // the run's HeadersFirst
    bool FolderCreated = false; // filing added the settings of a new local folder
    int MsgNo = 0;              // server message number
    int DownloadIndex = 0;      // the check's Downloaded when the download started
    int DownloadTotal = 0;      // the check's ToDownload
    std::string Raw;            // the message as retrieved (transfer dot-stuffing removed)
    std::string MessageId;
    std::string SubjectText; // decoded, UTF-8
    std::string SenderText;  // decoded, UTF-8
    TMailAccount AccountCopy;
    TMailFile MailRecord;
    std::string RunStamp; // CheckRunStamp when the download started
    bool SeenOnServer = false;
    std::string Uid;         // the POP3 uid or the IMAP key
    std::string MailboxPath; // IMAP: the mailbox's folder below the incoming folder

    // Files the message on a worker thread and frees the object afterwards.
    // Create with new; one never started is deleted by its creator.
    void Start();

    // Check thread, about to wait for the save threads: every started mail
    // that waits gets a worker of its own.
    static void CallWorkersForWaitingMails();
    // After the count of every save thread awaited was seen: their log lines
    // are logged when it returns.
    static void WaitForCountLines();
    // The account's save threads have all finished: the workers waiting for
    // a further mail end now instead of after their wait.
    static void ReleaseIdleWorkers();

private:
    // A worker's body: files the mails handed to it, one after another.
    static void FileStartedMails();
    // Under the workers' lock: a waiting worker woken, or else a new one
    // counted (true), which StartWorker starts outside the lock; nothing
    // when none waits and no further one may start.
    static bool ClaimWorker();
    static void StartWorker();
    void Execute();
    // The record added and the mail announced when it was stored; then,
    // under SaveCountLock, the thread counted in any case. Returns whether
    // the record was added.
    bool FinalPhase(MailToFile& mail, bool stored);
    void LogFailure(const std::string& reason);

    std::string rawSubject_; // the subject as the header has it
};

} // namespace zora
