#pragma once
// The main window's upload of chosen stored mails into a mailbox of an IMAP
// account. It runs on a worker, over a connection of its own (never the
// check's), with a send-report job for its progress and its cancel. Each mail
// goes as it was received: without the store's dot-stuffing, its Message-ID
// whole, with no flags. Every mail that did not go is told, with the
// server's answer when the server refused it.

#include "store/store_window.h"
#include "transfer/imap_connect.h"
#include "transfer/imap_setup.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zora {

enum class ImapUploadEnd {
    Finished,     // every row was tried; NotUploaded names those that did not go
    NoConnection, // "Could not connect": no account, no login
    NoMailbox,    // "Could not open folder": the mailbox cannot be selected
};

class ImapUploadRun {
public:
    // Filled on the main thread before the start.
    TMailAccount Account;
    ImapAccountLogin Login;
    std::string Mailbox; // as the account's mailbox list names it
    std::vector<MessageRowFields> Rows;
    int ReportJob = -1;

    ImapUploadEnd End = ImapUploadEnd::Finished;
    int Uploaded = 0;
    // One line per row that did not go, in row order: its subject and why.
    std::vector<std::string> NotUploaded;

    // The worker's body (a test may run it on its own thread).
    void Execute();
    // Any thread: cuts the connection in use; the rows not sent yet are
    // reported as not uploaded.
    void Cancel();

private:
    // Appends the stored mail of Rows[index]; throws when the connection is gone.
    void UploadRow(std::size_t index);
    void NotSent(const MessageRowFields& row, const std::string& why);

    std::atomic<bool> cancelled_{false};
    std::int64_t literalSize_ = 0; // of the message being written
    ImapComponents imap_;
};

// Main thread: runs the upload on a worker; `finished` runs on the main
// thread at its end, after its job box has gone.
void StartImapUpload(std::shared_ptr<ImapUploadRun> run, std::function<void(const ImapUploadRun&)> finished);

// The job box's status line for the upload: "Upload to" and the mailbox.
std::string UploadStatus(const std::string& mailbox);

// The message the window shows at the end; empty when every row went.
std::string ImapUploadReport(const ImapUploadRun& run);

} // namespace zora
