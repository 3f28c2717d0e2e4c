/*
 * Decides on read-receipt requests and sends the receipts. AnswerReceiptRequest looks the mail up
 * in ReceiptList, gets the answer from the setting or the user, starts the send and removes the
 * request. SendReadReceipt moves the slow part to a worker, where BuildReadReceipt turns the
 * expanded template into a message for SmtpSendMessage. ReceiptListLock is held for the lookup and
 * again for the removal, not in between, so a position found in the first step is not reused in
 * the second.
 */
#include "transfer/read_receipts.h"

#include "compose/template_expander.h"
#include "compose/template_helpers.h"
#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/text_file.h"
#include "core/worker_thread.h"
#include "maillib/message.h"
#include "store/index_lines.h"
#include "transfer/account_list.h"
#include "transfer/mime_body.h"
#include "transfer/receipt_file.h"
#include "transfer/smtp_send.h"

#include <filesystem>

namespace zora {

const char* const kDefaultReceiptTemplate = "[%OwnName%]  ([%OwnMail%]) has read the following eMail.\r\n"
                                            "\r\n"
                                            "MessageId: [%MailId%]\r\n"
                                            "Subject: [%Subject%]\r\n"
                                            "From: [%ReplyMail%]\r\n"
                                            "To: [%OwnMail%]\r\n"
                                            "Date: [%Date%]: [%Time%]\r\n"
                                            "[%NewSubject{Confirmation: [%Subject%]}%]";

namespace {

constexpr std::size_t kRecordLines = 4;

// The stored address is already bare, so only mail.From is reduced to its address. Letter case is
// ignored for the address alone; Id, subject and To must match exactly.
bool Matches(std::size_t at, const MessageRowFields& mail) {
    return ReceiptList[at] == mail.Id &&
           AsciiLowerCase(ReceiptList[at + 1]) == AsciiLowerCase(ExtractAddress(mail.From)) &&
           ReceiptList[at + 2] == mail.Subject && ReceiptList[at + 3] == mail.ToAddress;
}

long FindRequest(const MessageRowFields& mail) {
    // Steps by whole records, so a subject that happens to equal an Id is not taken for one. With
    // 10 lines the records at 0 and 4 are tried; the incomplete one at 8 is not, since 8 + 4
    // exceeds 10.
    for (std::size_t at = 0; at + kRecordLines <= ReceiptList.Count(); at += kRecordLines)
        if (Matches(at, mail)) return static_cast<long>(at);
    return -1;
}

// Found again under the lock: the save threads may have added records.
void RemoveRequest(const MessageRowFields& mail) {
    LockGuard lock(ReceiptListLock);
    const long at = FindRequest(mail);
    if (at < 0) return;
    for (std::size_t i = 0; i < kRecordLines; ++i)
        ReceiptList.Delete(static_cast<std::size_t>(at));
    SaveReceiptList();
}

} // namespace

std::string ReceiptTemplate() {
    const std::string path = UserFolder + "RCTemplate.dat";
    // Looked for at each call, so a changed template applies from the next receipt on.
    if (!std::filesystem::exists(path)) return kDefaultReceiptTemplate;
    StringList lines(LoadTextFile(path).lines);
    return lines.Text();
}

void AnswerReceiptRequest(const MessageRowFields& mail, const std::function<ReceiptAnswer()>& ask,
                          std::function<void(const std::string&)> sent) {
    {
        // Released before the question: a save thread adding a request would otherwise wait until
        // the user answers.
        LockGuard lock(ReceiptListLock);
        if (FindRequest(mail) < 0) return;
    }
    const int mode = CurrentSettings()->ReceiptMode;
    // Only a mode other than 1 and 2 calls ask, which must then hold a function: calling an empty
    // one throws.
    const ReceiptAnswer answer = mode == 1 ? ReceiptAnswer::Yes : mode == 2 ? ReceiptAnswer::No : ask();
    if (answer == ReceiptAnswer::Cancel) return;
    if (answer == ReceiptAnswer::Yes) {
        TMailFile received;
        received.Id = mail.Id;
        received.ToAddress = mail.ToAddress;
        received.Subject = mail.Subject;
        received.From = mail.From;
        try {
            received.Date = ParseIndexDate(mail.DateText);
        } catch (const std::exception&) {
            // An unreadable date does not stop the receipt; it goes on with 0.
            received.Date = 0;
        }
        SendReadReceipt(received, std::move(sent));
    }
    // Reached for Yes and No. The send has only been started by now, so its outcome has no say in
    // whether the request stays.
    RemoveRequest(mail);
}

std::unique_ptr<TIdMessage> BuildReadReceipt(const TMailFile& received, TMailAccount& account) {
    // The account is an output: the caller sends with whatever account is left in it.
    GetAccountByAddress(received.ToAddress, account);
    TMailFile forTemplate;
    forTemplate.Subject = received.Subject;
    forTemplate.ToAddress = account.Address;
    forTemplate.From = received.From;
    forTemplate.Account = account.Name;
    forTemplate.Id = received.Id;
    forTemplate.Date = received.Date;
    TTemplate expanded;
    ExpandTemplate(ReceiptTemplate(), account, forTemplate, expanded);
    // The template was expanded with the first account's data; an account it names replaces that
    // one here, and the sender's name and address below come from the replacement.
    if (!expanded.MailAccount.empty()) GetAccountByName(expanded.MailAccount, account);
    if (account.Name == NoAccountName) return nullptr;

    StringList text;
    text.SetText(expanded.Text);
    // Needed for the call only and dropped on return, as the receipt is not filed.
    TMailFile record;
    auto message = BuildMimeBody(text, text, kCharsetModeUtf8, record, expanded.IsHtml, expanded.RelatedFiles,
                                 expanded.Attachments);
    AddCcBccLists(*message, expanded.CC, expanded.BCC);
    message->SetEncoding(TIdMessageEncoding::meMIME);
    message->Subject = expanded.NewSubject;
    message->Recipients.SetEMailAddresses(ExtractAddress(received.From));
    message->SetUseNowForDate(true);
    message->From().Name = account.DisplayName;
    message->From().Address = account.Address;
    return message;
}

void SendReadReceipt(const TMailFile& received, std::function<void(const std::string&)> done) {
    // Shared by both functions: the worker's part writes the text and the closing part reads it,
    // after SendReadReceipt itself has returned. The mail's record is captured by copy for the
    // same reason.
    auto result = std::make_shared<std::string>();
    auto* worker = new WorkerThread(
        [received, result] {
            try {
                TMailAccount account;
                std::unique_ptr<TIdMessage> message = BuildReadReceipt(received, account);
                if (!message) return;
                SmtpComponents smtp;
                *result = SmtpSendMessage(*message, account, smtp);
            } catch (const std::exception& e) {
                *result = e.what();
            }
        },
        [result, done = std::move(done)] {
            if (done) done(*result);
        });
    worker->Start();
}

} // namespace zora
