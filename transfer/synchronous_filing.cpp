/*
 * Files one downloaded mail on the calling thread: it stores the mail, enters it in the index,
 * announces it and queues the follow-up work. A MailToFile object carries the mail through these
 * steps, and the hooks let the storing step ask for cancellation and move the progress bar by 10
 * each time.
 */
#include "transfer/synchronous_filing.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "transfer/check_questions.h"
#include "transfer/check_run.h"
#include "transfer/index_group_save.h"
#include "transfer/message_filing.h"
#include "transfer/transfer_globals.h"

namespace zora {

namespace {
constexpr std::size_t kAccountDoneText = 610;
constexpr std::size_t kFilingMailText = 611;
constexpr int kProgressStep = 10;
} // namespace

bool StoreDownloadedMessage(ChkMThread& run, TIdMessage& message, std::string& raw,
                            const DownloadedTexts& texts, const TMailAccount& account, bool httpMail,
                            TMailFile& record, const std::string& folderName, bool seen, bool* indexed) {
    // Set at once, so that a cancelled or failed run leaves a defined answer.
    if (indexed != nullptr) *indexed = false;
    CheckLog(LanguageTexts[kFilingMailText] + account.Name + " (" + std::to_string(run.Downloaded) + ":" +
             std::to_string(run.ToDownload) + " " + texts.SubjectText + ")");
    int progress = 0;
    const FilingHooks hooks{[&run] { return CheckCancelled(run); },
                            [&progress] {
                                progress += kProgressStep;
                                CheckProgress(progress);
                            }};
    const std::string rawSubject = message.Subject; // storing may clear the header
    MailToFile mail{account, message, raw, record, texts, record.ServerUid, seen};
    bool filed = false;
    try {
        // A false result skips the remaining steps without a question; only an exception leads to
        // the failure question below.
        if (StoreDownloadedMail(mail, httpMail ? &folderName : nullptr, hooks)) {
            IndexDownloadedMail(mail);
            run.IndexChanged = true;
            // Set right after indexing: should a later step such as the announcement throw, the
            // function returns false while indexed stays true.
            if (indexed != nullptr) *indexed = true;
            SaveIndexGroupWhenDue();
            AnnounceDownloadedMail(mail, {.SaveUnreadFile = true, .AddressOnlyWhenNew = true});
            QueueReceiptRequest(mail);
            // Only noted here; the number joins the list of mails to delete at the account's end.
            if (mail.DeleteOnServer) HttpMailDeleteList.Add(std::to_string(DownloadQuestionMsgNo));
            filed = true;
        }
    } catch (...) {
        AskDownloadQuestion(HttpMailStoreFailQuestion, DownloadQuestionMsgNo, rawSubject,
                            FilingFailureText());
        CheckLog(LanguageTexts[kAccountDoneText] + account.Name);
        filed = false;
    }
    CheckProgress(0);
    return filed && mail.Notify;
}

} // namespace zora
