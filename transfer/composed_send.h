#pragma once
// Sending a composed mail on a worker: built once, then sent over one
// connection per To address, each copy naming only that address in To. The
// CC and BCC recipients ride with the first copy that goes out, so each of
// them gets the mail once; no copy carries a Bcc header. SendFinished, on the
// main thread, files one sent copy per delivered To address, marks the
// answered mail (or removes the mail sent again) once, and hands the result
// to the window.

#include "core/string_list.h"
#include "store/mail_records.h"
#include "transfer/composed_mail_store.h"
#include "transfer/smtp_send.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace zora {

class TIdMessage;

class SendMThread {
public:
    SendMThread();
    ~SendMThread();

    ComposedMail Composed; // filled on the main thread before the start
    int ReportJob = -1;
    int EditorIndex = -1;

    TMailFile Mail;
    std::unique_ptr<TIdMessage> Msg;
    TMailAccount SenderAccount;
    std::string ErrorText;
    StringList RecipientList;    // the To addresses delivered
    StringList FailedRecipients; // the To addresses not reached, in their order
    bool Succeeded = false;
    SmtpComponents Smtp;

    void Execute();
    // Any thread: cuts the connection in use; the copies not yet sent fail.
    void Cancel();

private:
    std::atomic<bool> cancelled_{false};
};

// Main thread: starts the thread; `finished` runs on the main thread after
// SendFinished. The job's cancel button cancels it.
void StartSendThread(std::shared_ptr<SendMThread> run, std::function<void(SendMThread&)> finished);

// Main thread: the filing after a run. A store error is added to ErrorText
// (and Succeeded cleared) so that the window stays open.
void SendFinished(SendMThread& run);

} // namespace zora
