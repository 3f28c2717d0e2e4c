/*
 * Appends stored mails to an IMAP mailbox from a worker thread and collects a reason for each row
 * that fails once the mailbox is open. StartImapUpload ties the run to its job and worker, Execute
 * connects, selects and walks the rows, and ImapUploadReport turns the outcome into text. A mail
 * that cannot be read or is refused costs only its own row, while an exception from the connection
 * ends the loop. NotUploaded and Uploaded have no lock, so read them only after Execute has
 * returned.
 */
#include "transfer/upload_to_imap.h"

#include "core/worker_thread.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/stored_message.h"
#include "transfer/send_jobs.h"

#include <exception>

namespace zora {

namespace {

constexpr const char* kNoConnectionText = "Could not connect";
constexpr const char* kNoMailboxText = "Could not open folder";

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

std::string UploadStatus(const std::string& mailbox) {
    return "Upload to " + Quoted(mailbox);
}

// The flag is set before the connection is cut: Execute's handler reads it to tell a cancel from a
// broken connection, and the other order could report a cancel as a break.
void ImapUploadRun::Cancel() {
    cancelled_ = true;
    // Also when the run has not reached its connect yet.
    imap_.Plain.Cancel(true);
    imap_.Tls.Cancel(true);
}

void ImapUploadRun::NotSent(const MessageRowFields& row, const std::string& why) {
    NotUploaded.push_back(Quoted(row.Subject) + ": " + why);
}

void ImapUploadRun::UploadRow(std::size_t index) {
    const MessageRowFields& row = Rows[index];
    TMailFile record;
    std::string text;
    try {
        // The row was chosen earlier, so its mail may have been deleted or removed by the time its
        // turn comes.
        if (!LookupMailRecord(row.Id, row.DateText, row.From, row.Subject, row.ToAddress, record) ||
            record.Deleted) {
            NotSent(row, "it is no longer in the store");
            return;
        }
        // The stored copy is dot-stuffed for the reader; the server gets the
        // mail as it came, Message-ID and all.
        text = StoredMailAsEml(record);
    } catch (const StoreError& e) {
        NotSent(row, std::string("it cannot be read from the store: ") + e.what());
        return;
    }
    PostJobTexts(ReportJob, Account.Name,
                 UploadStatus(Mailbox) + " (" + std::to_string(index + 1) + " of " +
                     std::to_string(Rows.size()) + ")",
                 row.Subject);
    // False means the server refused this mail, and the next row can still be tried. An exception
    // is deliberately not caught here, because Execute must stop the loop on it.
    if (!imap_.Client.AppendMsgText(Mailbox, text)) {
        const std::string answer = imap_.Client.Reply().CompletionText();
        NotSent(row, "the server refused it" + (answer.empty() ? std::string() : ": " + answer));
        return;
    }
    ++Uploaded;
}

void ImapUploadRun::Execute() {
    imap_.Client.OnWorkBeginForPart = [this](TIdWorkMode mode, std::int64_t maximum) {
        if (mode != wmWrite) return;
        // Kept because the later progress calls bring only the count written so far, not the
        // total.
        literalSize_ = maximum;
        PostJobProgress(ReportJob, 0, maximum);
    };
    imap_.Client.OnWorkForPart = [this](TIdWorkMode mode, std::int64_t count) {
        if (mode == wmWrite) PostJobProgress(ReportJob, count, literalSize_);
    };
    if (Account.Protocol != 1 || cancelled_ || !ConnectImapAccount(Account, Login, imap_)) {
        End = ImapUploadEnd::NoConnection;
        return;
    }
    try {
        if (!imap_.Client.SelectMailBox(Mailbox)) {
            End = ImapUploadEnd::NoMailbox;
            SignOffImap(imap_.Client);
            return;
        }
    } catch (const std::exception&) {
        End = ImapUploadEnd::NoMailbox; // the connection broke at the select
        return;
    }
    std::size_t next = 0;
    std::string why = "cancelled";
    try {
        // When UploadRow throws, next is not advanced and still points at the row under way. With
        // three rows and a break in the second, next stays 1, so rows 1 and 2 are reported and
        // Uploaded is 1.
        for (; next < Rows.size() && !cancelled_; ++next)
            UploadRow(next);
    } catch (const std::exception& e) {
        if (!cancelled_) why = std::string("the connection broke: ") + e.what();
    }
    // The row under way when the connection went, and those after it.
    for (; next < Rows.size(); ++next)
        NotSent(Rows[next], why);
    SignOffImap(imap_.Client);
}

void StartImapUpload(std::shared_ptr<ImapUploadRun> run, std::function<void(const ImapUploadRun&)> finished) {
    // The callback holds the run by shared_ptr, so a cancel finds it alive even if the caller has
    // let go of it.
    SetJobCancel(run->ReportJob, [run] { run->Cancel(); });
    auto* worker = new WorkerThread([run] { run->Execute(); },
                                    [run, finished = std::move(finished)] {
                                        EndSendJob(run->ReportJob);
                                        if (finished) finished(*run);
                                    });
    worker->Start();
}

std::string ImapUploadReport(const ImapUploadRun& run) {
    switch (run.End) {
    case ImapUploadEnd::NoConnection:
        return kNoConnectionText;
    case ImapUploadEnd::NoMailbox:
        return kNoMailboxText;
    case ImapUploadEnd::Finished:
        break;
    }
    // A cancel after the select also ends as Finished, so its unsent rows are listed here with the
    // reason "cancelled".
    if (run.NotUploaded.empty()) return {};
    std::string text = std::to_string(run.NotUploaded.size()) + " of " + std::to_string(run.Rows.size()) +
                       " mails were not uploaded to " + Quoted(run.Mailbox) + " (" + run.Account.Name + "):";
    for (const std::string& line : run.NotUploaded)
        text += "\n" + line;
    return text;
}

} // namespace zora
