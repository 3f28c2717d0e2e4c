/*
 * Answers a mail automatically with a reply built from one of the user's templates. RunReplyAction
 * decides whether the reply waits, goes out on the current worker thread or gets a worker of its
 * own; SendTemplateReply then builds it, sends it, files the sent copy and logs a failure.
 * AutoReplyAllowed and ClaimDailyReply guard against mail loops and repeated answers. The sending
 * path does not consult them, so they have to be asked beforehand.
 */
#include "filters/template_reply.h"

#include "compose/template_expander.h"
#include "compose/template_helpers.h"
#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/main_thread_queue.h"
#include "core/user_templates.h"
#include "core/worker_thread.h"
#include "filters/filter_lists.h"
#include "maillib/mail_text.h"
#include "maillib/message.h"
#include "store/folder_counters.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/mime_body.h"
#include "transfer/pending_replies.h"
#include "transfer/smtp_send.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <random>

namespace zora {

namespace {

// Held for every access to dailyReplies.
std::mutex dailyRepliesMutex;
std::map<std::string, long> dailyReplies; // sender and rule: the day of the last reply

// Asks for the header's presence, since an empty value alone would not tell an empty header from
// an absent one. Lines without a colon, such as folded continuations, are passed over.
bool HasHeader(const TIdHeaderList& headers, std::string_view name) {
    for (const std::string& line : headers) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && AsciiLowerCase(Trim(line.substr(0, colon))) == AsciiLowerCase(name))
            return true;
    }
    return false;
}

// Without an "@" the whole address is taken as the local part.
bool IsBounceSender(const std::string& address) {
    const std::string local = address.substr(0, address.find('@'));
    return local == "mailer-daemon" || local == "postmaster";
}

// The date, the time and seven random numbers, as a sent copy's id.
std::string SentCopyId() {
    // One generator per thread, seeded on its first use, so no lock is needed.
    thread_local std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> number(0, 99999);
    std::string id = FormatDateTimeByOption(NowDayCount());
    for (int i = 0; i < 7; ++i)
        id += std::to_string(number(rng));
    return id;
}

void LogReply(const std::string& text) {
    CheckLog(text);
}

} // namespace

// Refuses mails that are themselves automatic, come from lists or bounces, or were sent from one
// of the user's own addresses. The value "auto-replied", which BuildTemplateReply writes, is among
// those refused, so two automatic answerers do not keep answering each other.
bool AutoReplyAllowed(const TIdHeaderList& headers, const std::string& from,
                      const std::vector<std::string>& ownAddresses) {
    const std::string autoSubmitted = AsciiLowerCase(Trim(headers.Values("Auto-Submitted")));
    if (!autoSubmitted.empty() && autoSubmitted != "no") return false;
    const std::string precedence = AsciiLowerCase(Trim(headers.Values("Precedence")));
    if (precedence == "bulk" || precedence == "junk" || precedence == "list") return false;
    if (HasHeader(headers, "List-Id")) return false;
    // An absent header is no reason to refuse; one that is present but empty or "<>" is, as
    // bounces carry that null sender.
    if (HasHeader(headers, "Return-Path")) {
        const std::string path(Trim(headers.Values("Return-Path")));
        if (path.empty() || path == "<>") return false;
    }
    const std::string sender = ExtractAddress(from);
    if (sender.empty() || IsBounceSender(sender)) return false;
    // An exact comparison: ownAddresses must be in the form that ExtractAddress returns.
    return std::find(ownAddresses.begin(), ownAddresses.end(), sender) == ownAddresses.end();
}

// For one sender and rule, claims on days 100, 100 and 101 give true, false and true. A claim is
// recorded at once, before anything is sent, and the check and the update share one lock so that
// two threads cannot both win the same day.
bool ClaimDailyReply(const std::string& senderAddress, const std::string& ruleKey, long day) {
    const std::lock_guard lock(dailyRepliesMutex);
    auto [at, added] = dailyReplies.try_emplace(senderAddress + "\n" + ruleKey, day);
    if (added) return true;
    if (at->second == day) return false;
    at->second = day;
    return true;
}

void ForgetDailyReplies() {
    const std::lock_guard lock(dailyRepliesMutex);
    dailyReplies.clear();
}

// Both account and sentCopy are written: a template that names a known account replaces account,
// and the caller must send with the account it gets back.
std::unique_ptr<TIdMessage> BuildTemplateReply(const TMailFile& mail, const std::string& templateText,
                                               TMailAccount& account, TMailFile& sentCopy) {
    TTemplate expanded;
    ExpandTemplate(templateText, account, mail, expanded);
    if (!expanded.MailAccount.empty()) {
        TMailAccount named;
        GetAccountByName(expanded.MailAccount, named);
        // An unknown account name in the template leaves the given account in use.
        if (named.Name != NoAccountName) account = named;
    }
    StringList text;
    text.SetText(expanded.Text);
    auto message = BuildMimeBody(text, text, kCharsetModeUtf8, sentCopy, expanded.IsHtml,
                                 expanded.RelatedFiles, expanded.Attachments);
    AddCcBccLists(*message, expanded.CC, expanded.BCC);
    message->Subject = expanded.NewSubject;
    message->Recipients.SetEMailAddresses(ExtractAddress(mail.From));
    message->SetUseNowForDate(true);
    message->From().Address = account.Address;
    message->From().Name = account.DisplayName;
    if (!account.ReplyToAddress.empty()) message->ReplyTo.SetEMailAddresses(account.ReplyToAddress);
    message->SetEncoding(TIdMessageEncoding::meMIME);
    message->CharSet = "UTF-8";
    // Tells other mailboxes' automatic answers to leave this one alone.
    message->ExtraHeaders.SetValue("Auto-Submitted", "auto-replied");
    // Comes after the assignments above because the header is generated from those fields.
    message->GenerateHeader();

    sentCopy.Subject = expanded.NewSubject;
    sentCopy.ToAddress = mail.From;
    sentCopy.Date = NowDayCount();
    sentCopy.From = account.Address;
    sentCopy.Account = mail.Account;
    sentCopy.Folder = account.SentFolder;
    // Rebuilt from the template's expansion, attachments first and related files after them;
    // AttachmentCount must match this list.
    sentCopy.Attachments.clear();
    for (const std::string& name : expanded.Attachments)
        sentCopy.Attachments.push_back(name);
    for (const std::string& name : expanded.RelatedFiles)
        sentCopy.Attachments.push_back(name);
    sentCopy.AttachmentCount = static_cast<std::int64_t>(sentCopy.Attachments.size());
    sentCopy.Id = SentCopyId();
    sentCopy.IsHtml = expanded.IsHtml;
    return message;
}

// Returns an empty string when the reply was sent and filed, otherwise the error, which has been
// logged already. Standard exceptions from building, sending or storing end up in that text and do
// not reach the caller.
std::string SendTemplateReply(const TMailFile& mail, const std::string& templateName,
                              const TMailAccount& accountIn, const StringList& templates) {
    const std::vector<std::string> names = UserTemplateNames(templates);
    if (std::find(names.begin(), names.end(), templateName) == names.end()) {
        const std::string error =
            "No reply to " + ExtractAddress(mail.From) + ": there is no template \"" + templateName + "\"";
        LogReply(error);
        return error;
    }
    std::string error;
    try {
        // A copy, because BuildTemplateReply may switch it to the account the template names.
        TMailAccount account = accountIn;
        TMailFile copy;
        std::unique_ptr<TIdMessage> message =
            BuildTemplateReply(mail, FindUserTemplate(templates, templateName), account, copy);
        SmtpComponents smtp;
        error = SmtpSendMessage(*message, account, smtp);
        // The sent copy is filed only once sending has succeeded, so a failed reply leaves nothing
        // in the sent folder.
        if (error.empty()) {
            StoreMessageRecord(copy, *message);
            AddMailRecord(copy, true);
            const bool counts = CountsAsNew(copy.Folder, false);
            // A worker thread must not touch the window's captions itself and posts the change to
            // the main thread.
            if (IsMainThread())
                UpdateFolderCaption(copy.Folder, 1, counts, true);
            else
                PostFolderCaptionChange(copy.Folder, 1, counts, true);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) LogReply("No reply to " + ExtractAddress(mail.From) + ": " + error);
    return error;
}

// When called on the main thread, the new worker gets its own copies of the mail, account,
// template name and templates, since the references passed in may be gone before it runs.
void RunReplyAction(const FilterLists& lists, const TMailFile& mail, const FilterRule& rule,
                    const TMailAccount& account, bool deferReply) {
    // Both conditions are needed: with any other protocol the reply is sent at once even if
    // deferReply is set.
    if (account.Protocol == 2 && deferReply) {
        AddPendingReply({mail, account, rule.Parameter});
        return;
    }
    if (!IsMainThread()) {
        // The result can be ignored because SendTemplateReply logs its own failures.
        SendTemplateReply(mail, rule.Parameter, account, lists.Templates);
        return;
    }
    // The main thread does not wait on a server.
    (new WorkerThread([mail, account, name = rule.Parameter,
                       templates = lists.Templates] { SendTemplateReply(mail, name, account, templates); },
                      [] {}))
        ->Start();
}

} // namespace zora
