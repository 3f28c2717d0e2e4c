#pragma once
// The steps that file one downloaded message, taken by the save threads of
// the POP3 and IMAP checks and by the synchronous filing of the httpmail
// check: the record filled, the receipt request queued, the folder chosen,
// the attachments listed and saved, the message stored, then the index
// record added and the new mail announced to the folder tree, the message
// list, the unread list, the ticker and the run's counts.

#include "maillib/message.h"
#include "store/mail_records.h"
#include "transfer/downloaded_record.h"

#include <functional>
#include <string>

namespace zora {

// One downloaded mail on its way into the store, and what the steps decided.
struct MailToFile {
    MailToFile(const TMailAccount& account, TIdMessage& message, std::string& raw, TMailFile& record,
               const DownloadedTexts& texts, std::string uid, bool seen);

    const TMailAccount& Account;
    TIdMessage& Message; // parsed
    std::string& Raw;    // the bytes stored unless the message has to be written anew
    TMailFile& Record;
    const DownloadedTexts& Texts;
    std::string Uid;
    bool Seen; // the server marks the message as seen
    // IMAP: the mailbox's folder below the incoming folder ("Lists\Dev");
    // empty for the incoming folder itself.
    std::string MailboxPath;

    std::string ReceiptAddress; // where a read receipt is asked for; empty when none is
    bool FolderCreated = false; // the folder's settings were added for this mail
    bool Read = false;
    bool Notify = false;         // the folder's settings allow new-mail messages
    bool DeleteOnServer = false; // a filter rule asks to delete the message on the server
};

// What the caller lets the steps know and do between them.
struct FilingHooks {
    // True when the remaining filing steps are to be skipped.
    std::function<bool()> Stopped;
    // Called after each step.
    std::function<void()> StepDone;
};

// Fills the record, reads the read-receipt address, chooses the folder
// (httpMailFolder: the name of the server folder an httpmail mail comes from;
// null for POP3 and IMAP), lists (and, as the options say, saves) the
// attachments, stores the message in the body file, runs the spam tests and
// the filter rules (incoming_filters.h) and reads the folder's new-mail
// setting. Returns false when stopped before the message was
// stored. Throws when the mail cannot be stored; the index is not touched
// either way.
bool StoreDownloadedMail(MailToFile& mail, const std::string* httpMailFolder, const FilingHooks& hooks);

// Adds the stored mail's index record (saved with its group, see
// index_group_save.h), posts the folder caption's change to the main
// thread and queues the message-list row: AddDownloadedRecord, then
// ShowDownloadedMail. Throws when the record cannot be added; nothing was
// changed then.
void IndexDownloadedMail(MailToFile& mail);
// The record added under MailHeadLock; a fill of the message list from now
// on is awaited by ShowDownloadedMail.
void AddDownloadedRecord(MailToFile& mail);
// The folder caption's change posted, and the list row queued unless a fill
// of the list since AddDownloadedRecord has listed the mail already.
void ShowDownloadedMail(const MailToFile& mail);

// Queues the read-receipt request of an indexed mail and saves the list.
// Takes ReceiptListLock, which is held alone: the caller holds no lock.
void QueueReceiptRequest(const MailToFile& mail);

// How the two roads differ in announcing a filed mail.
struct AnnounceRules {
    bool SaveUnreadFile = false;     // "UnRead.dat" written at once, not after the account
    bool AddressOnlyWhenNew = false; // the sender's address added only when not yet listed
};

// The unread mark, the ticker entry (when the folder allows new-mail messages
// and the server did not mark the mail seen), the folder-tree rebuild
// request, the sender's address and the folder's new-mail count of an
// indexed mail.
void AnnounceDownloadedMail(const MailToFile& mail, const AnnounceRules& rules);

// Inside a handler: the text of the failure being handled.
std::string FilingFailureText();

} // namespace zora
