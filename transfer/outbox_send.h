#pragma once
// Sending the mails that wait in the to-send folders, in one run on a worker:
// each goes out as stored through its own account and is then moved into
// the outgoing folder paired with its to-send folder. A mail that fails
// stays queued and its failure is logged with the server's answer; the run
// ends with a summary.

#include "store/mail_records.h"
#include "transfer/smtp_send.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace zora {

// What the main window does around a run. Every member runs on the main
// thread; each may be empty.
struct OutboxRunWindow {
    std::function<void(const std::string&)> AddLogLine;
    // A mail went out and was moved into its outgoing folder.
    std::function<void()> MailMoved;
    // The run ended: the send-all button enabled again, the message list
    // refilled and the folder tree rebuilt. failed > 0 shows the summary.
    std::function<void(int sent, int failed, const std::string& summary)> RunEnded;
};

class SendAllThread {
public:
    bool Finished = false;
    int ReportJob = -1;
    int Sent = 0;
    // One line per mail that did not go out: what it was and why.
    std::vector<std::string> Failures;
    std::atomic<bool> Cancelled{false};
    SmtpComponents Smtp; // the outbox client; serves only this run
    // Main thread: a failure's log line and the note that a mail was moved;
    // set before the run starts.
    std::function<void(const std::string&)> LogLine;
    std::function<void()> MailMoved;

    void Execute();
    // Any thread: cuts the connection in use and ends the run after it.
    void Cancel();
};

// Main thread: starts a run unless one is running; false when one is. The
// window's members run on the main thread until the run ended.
bool StartSendAll(OutboxRunWindow window);
// True from StartSendAll until the run's end handler ran.
bool SendAllRunning();

// Sends the stored mail unchanged through the account named in its record,
// its Bcc header left off but its Bcc addresses reached. The empty text
// when it went out, else why not. Never throws.
std::string SendStoredMail(TMailFile& record, SmtpComponents& smtp);

// Moves the mail's record into the new folder (OrigFolder and the sync state
// set) and saves the index; false when the record was gone. Takes MailHeadLock.
bool FileSentMail(const TMailFile& mail, const std::string& newFolder, const std::string& oldFolder);

} // namespace zora
