/*
 * Sends the queued mails one after another on a worker thread. StartSendAll creates the run, its
 * job and the worker; Execute takes a snapshot of the queue, looks each mail up again, sends it
 * with SendStoredMail and files it with FileSentMail. SendAllFinished then ends the job and
 * reports to the window. The run object is shared by the job's cancel handler and both worker
 * callbacks, and the atomic flag running admits one run at a time.
 */
#include "transfer/outbox_send.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/worker_thread.h"
#include "maillib/message.h"
#include "store/mail_index_list.h"
#include "store/mail_moves.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "transfer/account_list.h"
#include "transfer/outgoing_filters.h"
#include "transfer/send_jobs.h"

#include <cmath>
#include <exception>

namespace zora {

namespace {

constexpr std::size_t kFailureText = 2;

// Set by StartSendAll and cleared by SendAllFinished.
std::atomic<bool> running{false};

// The outgoing folder paired with a to-send folder; empty when the folder
// is none.
std::string PairedFolder(const StringList& pairs, const std::string& folder) {
    // The list alternates to-send folder and outgoing folder; i + 1 keeps a last name without a
    // partner from being read as a pair. With three names only the first two count.
    for (std::size_t i = 0; i + 1 < pairs.Count(); i += 2)
        if (pairs[i] == folder) return pairs[i + 1];
    return {};
}

// Every mail in a to-send folder, as the index holds it now, top first.
std::vector<TMailFile> CollectQueue(const StringList& pairs) {
    // The lock covers only this copying, so MailHeadLock is not held while mails go out. Mails
    // queued later wait for the next run.
    std::vector<TMailFile> queue;
    LockGuard lock(MailHeadLock);
    for (const std::size_t r : MailHeadList.Records()) {
        TMailFile mail;
        try {
            ReadMailHeadBrief(mail, r);
        } catch (const std::exception&) {
            continue; // a damaged record is no mail to send
        }
        if (!mail.Folder.empty() && !PairedFolder(pairs, mail.Folder).empty())
            queue.push_back(std::move(mail));
    }
    return queue;
}

std::string Describe(const TMailFile& mail) {
    return "\"" + mail.Subject + "\" to " + mail.ToAddress + " (" + mail.Account + ")";
}

// The stored mail's Bcc lines: its Bcc list keeps the addresses for the
// envelope, no copy shows them.
void DropBccHeader(TIdMessage& message) {
    // Searched afresh after each deletion, because a message can hold several Bcc headers and
    // deleting lines shifts the indexes. The folded lines go first, while the header line they
    // belong to is still at i.
    for (long i = message.Headers.IndexOfName("Bcc"); i >= 0; i = message.Headers.IndexOfName("Bcc")) {
        message.Headers.DeleteFoldedLines(static_cast<std::size_t>(i));
        message.Headers.Delete(static_cast<std::size_t>(i));
    }
}

void SendAllFinished(SendAllThread& run, const OutboxRunWindow& window) {
    EndSendJob(run.ReportJob);
    // Cleared before the window's members are called, so that they already see the run as over and
    // may start another.
    running = false;
    const int failed = static_cast<int>(run.Failures.size());
    std::string summary;
    // Finished stays false when an exception left Execute. A cancelled run does reach its end and
    // gets the counted summary.
    if (!run.Finished)
        summary = MessageTexts[kFailureText];
    else
        summary = "To send: " + std::to_string(run.Sent) + " sent, " + std::to_string(failed) + " not sent" +
                  (run.Cancelled ? " (cancelled)" : "") + ".";
    if (window.AddLogLine) window.AddLogLine(summary);
    // RunEnded shows the summary only for failed > 0, so a run that broke off reports at least 1,
    // even with no failure listed.
    if (window.RunEnded) window.RunEnded(run.Sent, run.Finished ? failed : std::max(failed, 1), summary);
}

} // namespace

void SendAllThread::Cancel() {
    // Execute tests this flag before each mail; the two calls below act on the connection of the
    // mail now being sent.
    Cancelled = true;
    // Also when the run has not reached its connect yet.
    Smtp.Plain.Cancel(true);
    Smtp.Tls.Cancel(true);
}

void SendAllThread::Execute() {
    Finished = false;
    StringList pairs;
    {
        LockGuard lock(SendFolderPairsLock);
        pairs = SendFolderPairs;
    }
    const int job = ReportJob;
    long long maximum = 0;
    // One handler serves the whole run: maximum is captured by reference, so it sees the value set
    // for each mail. Only written bytes move the progress.
    Smtp.Client.OnWork = [job, &maximum](TIdWorkMode mode, std::int64_t count) {
        if (mode == wmWrite) PostJobProgress(job, count, maximum);
    };
    for (const TMailFile& queued : CollectQueue(pairs)) {
        if (Cancelled) break;
        TMailFile mail;
        // A mail that is gone, marked deleted or in another folder by now is passed over and
        // counts neither as sent nor as failed.
        try {
            // Looked up again: it may have been moved or deleted since.
            if (!LookupMailRecord(queued.Id, FormatDayCount(queued.Date), queued.From, queued.Subject,
                                  queued.ToAddress, mail) ||
                mail.Deleted || mail.Folder != queued.Folder)
                continue;
        } catch (const std::exception&) {
            continue;
        }
        PostJobTexts(job, mail.From, mail.ToAddress, mail.Subject);
        // The bar's end is the stored size plus a fifth: 50000 stored bytes give 60000.
        maximum = std::llround(static_cast<double>(mail.EndPos - mail.StartPos) * 1.2);
        PostJobProgress(job, 0, maximum);
        // Kept because mail.Folder now becomes the target, while the index still has the mail in
        // its old folder.
        const std::string oldFolder = mail.Folder;
        mail.Folder = PairedFolder(pairs, oldFolder);
        std::string error = SendStoredMail(mail, Smtp);
        // Filed only after a successful send, so a failed mail stays in its to-send folder.
        // mail.Folder is read again here because the filter rules may have changed it during
        // SendStoredMail.
        if (error.empty() && !FileSentMail(mail, mail.Folder, oldFolder))
            error = "sent, but its record was gone before it could be filed";
        if (error.empty()) {
            ++Sent;
            if (MailMoved) PostToMainThread(MailMoved);
            continue;
        }
        std::string line = "Not sent: " + Describe(mail) + ": " + error;
        Failures.push_back(line);
        // Failures already has its copy, so line can be moved into the task for the main thread.
        if (LogLine) PostToMainThread([log = LogLine, line = std::move(line)] { log(line); });
    }
    Finished = true;
}

bool SendAllRunning() {
    return running;
}

bool StartSendAll(OutboxRunWindow window) {
    // Tests and sets in one step, so two calls can't both start a run.
    if (running.exchange(true)) return false;
    auto run = std::make_shared<SendAllThread>();
    run->LogLine = window.AddLogLine;
    run->MailMoved = window.MailMoved;
    // The job must exist before the worker starts, since Execute and SendAllFinished use its
    // number.
    run->ReportJob = NewSendJob("", "", -1, "");
    SetJobCancel(run->ReportJob, [run] { run->Cancel(); });
    auto* worker = new WorkerThread([run] { run->Execute(); },
                                    [run, window = std::move(window)] { SendAllFinished(*run, window); });
    worker->Start();
    return true;
}

std::string SendStoredMail(TMailFile& record, SmtpComponents& smtp) {
    try {
        TMailAccount account;
        // A record without an account name is matched by its sender address instead.
        if (record.Account.empty())
            GetAccountByAddress(record.From, account);
        else
            GetAccountByName(record.Account, account);
        if (account.Name == NoAccountName)
            return "No account \"" + (record.Account.empty() ? record.From : record.Account) +
                   "\" to send it with";
        // The client is shared by all mails of the run, and the next one may belong to another
        // account, so a connection left from the mail before is not reused.
        if (smtp.Client.Connected()) smtp.Client.Disconnect(false);
        std::unique_ptr<TIdMessage> message = LoadStoredMessage(record);
        DropBccHeader(*message);
        // Runs before the send and may change the record's folder, which the caller then files
        // into. The result, whether a mail check should follow, is not used here.
        ApplyFilterRules([&] { return GetStoredMessageText(record); }, record, account);
        record.SyncState = 3;
        return SmtpSendMessage(*message, account, smtp);
    } catch (const std::exception& e) {
        return e.what();
    }
}

bool FileSentMail(const TMailFile& mail, const std::string& newFolder, const std::string& oldFolder) {
    MailSelection selection;
    selection.From = mail.From;
    selection.Subject = mail.Subject;
    selection.DateText = FormatDayCount(mail.Date);
    selection.ToAddress = mail.ToAddress;
    // The selection describes the record as the index still holds it, hence the old folder and not
    // mail.Folder.
    selection.Folder = oldFolder;
    selection.Id = mail.Id;
    return MoveMailRecordQuietly(selection, newFolder);
}

} // namespace zora
