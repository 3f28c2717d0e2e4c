/*
 * Sends a composed mail on a worker thread and files the sent copies afterwards on the main
 * thread. Execute builds the message and sends it once per To address, sorting the addresses into
 * RecipientList and FailedRecipients. StartSendThread then runs SendFinished, which files a copy
 * for each delivered address, and last the caller's callback. The SendMThread object carries all
 * results between the two phases, and shared pointers keep it alive through both.
 */
#include "transfer/composed_send.h"

#include "core/language_texts.h"
#include "core/worker_thread.h"
#include "maillib/message.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/outgoing_filters.h"
#include "transfer/recipient_lists.h"
#include "transfer/send_jobs.h"

#include <cmath>

namespace zora {

namespace {

constexpr std::size_t kNotSentToText = 85;

// Falls back to the English wording when the language text is empty, so the failed addresses do
// not stand without an explanation.
std::string NotSentToText() {
    const std::string& text = LanguageTexts[kNotSentToText];
    return text.empty() ? "Could not send the message to: " : text;
}

} // namespace

SendMThread::SendMThread() = default;
SendMThread::~SendMThread() = default;

void SendMThread::Cancel() {
    // Set before the connections are cut: the send under way fails by the cut, and the loop in
    // Execute then finds the flag at the next address.
    cancelled_ = true;
    // Also when the run has not reached its connect yet.
    Smtp.Plain.Cancel(true);
    Smtp.Tls.Cancel(true);
}

void SendMThread::Execute() {
    Succeeded = false;
    if (Smtp.Client.Connected()) Smtp.Client.Disconnect(false);
    GetAccountByName(Composed.AccountName, SenderAccount);
    if (SenderAccount.Name == NoAccountName) {
        ErrorText = "The account \"" + Composed.AccountName + "\" no longer exists: the mail was not sent.";
        return;
    }
    ErrorText = BuildOutgoingMessage(Composed.Mail, SenderAccount, Msg, Mail);
    if (!ErrorText.empty()) return;
    const StringList recipients = SplitRecipients(Mail.ToAddress);
    if (recipients.Empty()) {
        ErrorText = "No recipients set";
        return;
    }
    // Kept as copies, because the loop empties the message's own lists after the first delivery
    // and they must be put back for filing.
    const TIdEMailAddressList cc = Msg->CCList, bcc = Msg->BccList;
    bool othersReached = false;
    std::string failed;
    const int job = ReportJob;
    // The progress maximum is an estimate with a fifth added to the size: an EndPos of 1000 gives
    // 1004 * 1.2, rounded to 1205.
    const long long maximum = std::llround(static_cast<double>(Mail.EndPos + 4) * 1.2);
    Smtp.Client.OnWork = [job, maximum](TIdWorkMode mode, std::int64_t count) {
        if (mode == wmWrite) PostJobProgress(job, count, maximum);
    };
    for (const std::string& recipient : recipients) {
        PostJobStatus(job, recipient);
        PostJobProgress(job, 0, maximum);
        Msg->Recipients.SetEMailAddresses(recipient);
        // The lists stay on until a copy has gone out, not just for the first address. If A fails
        // and B succeeds, B's copy carries CC and BCC and C's goes without them.
        Msg->CCList = othersReached ? TIdEMailAddressList() : cc;
        Msg->BccList = othersReached ? TIdEMailAddressList() : bcc;
        // After a cancel the loop still runs on, so each address left is recorded as failed with
        // "cancelled" and none is lost from the report.
        const std::string error =
            cancelled_ ? std::string("cancelled") : SmtpSendMessage(*Msg, SenderAccount, Smtp);
        if (error.empty()) {
            RecipientList.Add(recipient);
            othersReached = true;
            CollectRecipientAddress(recipient);
        } else {
            failed += (failed.empty() ? "" : ", ") + recipient + " (" + error + ")";
            FailedRecipients.Add(recipient);
        }
    }
    // One failed address is enough to clear Succeeded below, even if others were reached.
    // RecipientList, not Succeeded, therefore tells whether there is anything to file.
    if (!failed.empty()) ErrorText = NotSentToText() + failed;
    // The lists as written, for the sent copies.
    Msg->CCList = cc;
    Msg->BccList = bcc;
    Succeeded = ErrorText.empty();
}

void StartSendThread(std::shared_ptr<SendMThread> run, std::function<void(SendMThread&)> finished) {
    SetJobCancel(run->ReportJob, [run] { run->Cancel(); });
    auto* worker = new WorkerThread([run] { run->Execute(); },
                                    [run, finished = std::move(finished)] {
                                        // Filing comes first because it can still add to ErrorText
                                        // and clear Succeeded, which the callback must see in
                                        // their final state.
                                        SendFinished(*run);
                                        EndSendJob(run->ReportJob);
                                        if (!run->RecipientList.Empty()) MailFiled();
                                        if (finished) finished(*run);
                                    });
    worker->Start();
}

namespace {

// One sent copy per delivered To address; the answered mail marked, or the
// mail sent again removed, once.
void FileSentCopies(SendMThread& run) {
    // With nothing delivered, no copy is filed and the source mail is neither marked nor removed.
    if (run.RecipientList.Empty()) return;
    for (const std::string& recipient : run.RecipientList)
        TrustRecipient(recipient, run.SenderAccount.Address);
    try {
        // The texts are all written before the first filing, since filing takes parts out of the
        // message they share.
        std::vector<std::string> texts;
        for (const std::string& recipient : run.RecipientList) {
            run.Msg->Recipients.SetEMailAddresses(recipient);
            texts.push_back(ComposedCopyText(*run.Msg));
            // Only the first sent copy names the CC and BCC recipients.
            run.Msg->CCList.Clear();
            run.Msg->BccList.Clear();
        }
        bool checkMailAfter = false;
        for (std::size_t i = 0; i < run.RecipientList.Count(); ++i) {
            TMailFile copy = run.Mail;
            copy.From = run.SenderAccount.Address;
            copy.ToAddress = run.RecipientList[i];
            copy.Folder = run.SenderAccount.SentFolder;
            if (i > 0) copy.Cc.clear();
            run.Msg->Recipients.SetEMailAddresses(copy.ToAddress);
            // `|=` runs the rules for each copy, even when an earlier one has already asked for a
            // check; a short-circuiting `||` would skip them. The rules come before the filing and
            // see the copy's own addresses and folder.
            checkMailAfter |=
                ApplyFilterRules([&] { return run.Composed.Mail.TextBody.Text(); }, copy, run.SenderAccount);
            FileComposedCopy(copy, *run.Msg, texts[i]);
        }
        // A rule asked for a check once the sent copies are filed.
        if (checkMailAfter) StartMailCheck("", false, false);
        const TMailFile& source = run.Composed.SourceMail;
        if (!source.Id.empty()) {
            if (run.Composed.SendAgain)
                DeleteStoredMail(source);
            else {
                MarkAnswered(source);
                SafeSaveMailHead();
            }
        }
    } catch (const std::exception& e) {
        // The mail has gone out by now, so this text joins any delivery error on a new line
        // instead of replacing it.
        run.ErrorText += (run.ErrorText.empty() ? "" : "\n") +
                         std::string("The sent mail could not be filed: ") + e.what();
        run.Succeeded = false;
    }
}

} // namespace

// The result is logged only after the filing, which may turn a successful send into a reported
// error.
void SendFinished(SendMThread& run) {
    FileSentCopies(run);
    // Said either way: the status line would still show an earlier failure.
    if (run.Succeeded)
        LogSendLine("The mail \"" + run.Mail.Subject + "\" was sent to " + run.Mail.ToAddress + ".");
    else if (!run.ErrorText.empty())
        LogSendLine(run.ErrorText);
}

} // namespace zora
